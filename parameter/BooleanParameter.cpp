/*
 * Holds a yes/no parameter as a default and a current value that change separately. SetValue turns
 * the host's text into the current value, and ReadAndWrite carries both through a stream after the
 * base class's part.
 */
#include "parameter/BooleanParameter.h"

#include <utility>

#include "common/FrontendError.h"
#include "common/Persist.h"
#include "common/StringUtils.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<BooleanParameter> BooleanParameterClassRegistrar;

// Only the default is set here; the current value starts as false, even when the default is true.
BooleanParameter::BooleanParameter(const std::string& name, const std::string& caption, const std::string& description,
                                   bool defaultValue)
    : Parameter(name, caption, description), defaultValue(defaultValue) {}

void BooleanParameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    (void)version;
    Parameter::ReadAndWrite(stream, dir, 0);
    // One sequence serves both directions, so changing the order breaks reading of data written
    // before.
    Persist(stream, dir, defaultValue);
    Persist(stream, dir, value);
}

void BooleanParameter::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void BooleanParameter::SetValue(std::string text) {
    if (text.empty()) {
        value = defaultValue;
        return;
    }
    // The check comes before the assignment, so a refused text such as "true" leaves the old value
    // in place.
    if (text != "0" && text != "1")
        throw FrontendError(parameterRangeCaption,
                            strprintf("You entered %s, please enter either true(1) or false(0).\n", text.c_str()));
    value = text == "1";
}

std::string BooleanParameter::GetType() { return xmldef::bool_x; }

void BooleanParameter::Set(std::string name, std::string caption, std::string description, bool newDefault) {
    Parameter::Set(std::move(name), std::move(caption), std::move(description));
    defaultValue = newDefault;
}
