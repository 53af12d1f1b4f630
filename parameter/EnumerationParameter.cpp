#include "parameter/EnumerationParameter.h"

#include <algorithm>
#include <utility>

#include "common/FrontendError.h"
#include "common/Persist.h"
#include "common/StringUtils.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<EnumerationParameter> EnumerationParameterClassRegistrar;

EnumerationParameter::EnumerationParameter(const std::string& name, const std::string& caption,
                                           const std::string& description, const std::string& defaultValue)
    : Parameter(name, caption, description), value(defaultValue), defaultValue(defaultValue) {}

void EnumerationParameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    (void)version;
    Parameter::ReadAndWrite(stream, dir, 0);
    // Reading and writing share these calls, so a changed order would no longer match data stored
    // before.
    Persist(stream, dir, defaultValue);
    Persist(stream, dir, value);
    PersistObjects(stream, dir, options);
}

void EnumerationParameter::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

XmlObject EnumerationParameter::ToXml() {
    XmlObject element = Parameter::ToXml();
    element.ReserveObjects(options.size());
    for (const EnumOption& option : options) {
        XmlObject item;
        item.SetTag(xmldef::textItem);
        item.AddAttribute(xmldef::name, option.GetName());
        item.AddAttribute(xmldef::caption, option.GetCaption());
        item.AddAttribute(xmldef::description, option.GetDescription());
        element.AddObject(std::move(item));
    }
    return element;
}

void EnumerationParameter::SetValue(std::string text) {
    // The default is taken without a look at the list. An option with an empty name could
    // therefore not be chosen by its name.
    if (text.empty()) {
        value = defaultValue;
        return;
    }
    // The check comes before the assignment, so the exception leaves the value as it was.
    if (!HasOption(text))
        throw FrontendError(parameterRangeCaption,
                            strprintf("You entered '%s', please enter a value from the list instead.\n", text.c_str()));
    value = std::move(text);
}

std::string EnumerationParameter::GetType() { return xmldef::enum_x; }

void EnumerationParameter::Set(std::string name, std::string caption, std::string description, std::string newDefault) {
    Parameter::Set(std::move(name), std::move(caption), std::move(description));
    defaultValue = std::move(newDefault);
}

void EnumerationParameter::AddOption(const std::string& name, const std::string& caption,
                                     const std::string& description) {
    // Names are not compared with those already there; a repeated one is simply listed twice.
    options.emplace_back(name, caption, description);
}

bool EnumerationParameter::HasOption(const std::string& optionName) const {
    // Compares whole names exactly, so with an option "Fast" neither "fast" nor "Fas" is found; an
    // empty list accepts nothing.
    return std::any_of(options.begin(), options.end(),
                       [&](const EnumOption& option) { return option.GetName() == optionName; });
}
