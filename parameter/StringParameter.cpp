#include "parameter/StringParameter.h"

#include <utility>

#include "common/Persist.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<StringParameter> StringParameterClassRegistrar;

StringParameter::StringParameter(const std::string& name, const std::string& caption, const std::string& description,
                                 const std::string& defaultValue)
    : Parameter(name, caption, description), defaultValue(defaultValue) {}

void StringParameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    (void)version;
    // The shared texts come first in the stream, then the default, then the value; reading relies
    // on that same order.
    Parameter::ReadAndWrite(stream, dir, 0);
    Persist(stream, dir, defaultValue);
    Persist(stream, dir, value);
}

void StringParameter::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void StringParameter::SetValue(std::string text) { value = text.empty() ? defaultValue : std::move(text); }

std::string StringParameter::GetType() { return xmldef::string_x; }

void StringParameter::Set(std::string name, std::string caption, std::string description, std::string newDefault) {
    Parameter::Set(std::move(name), std::move(caption), std::move(description));
    defaultValue = std::move(newDefault);
}
