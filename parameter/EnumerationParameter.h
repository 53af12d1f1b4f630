#pragma once
#include <string>
#include <utility>
#include <vector>

#include "parameter/EnumOption.h"
#include "parameter/Parameter.h"

// A setting chosen from a list of named options.
class EnumerationParameter : public Parameter {
public:
    EnumerationParameter() = default;
    // Value and default both start as `defaultValue`; no options yet.
    EnumerationParameter(const std::string& name, const std::string& caption, const std::string& description,
                         const std::string& defaultValue);
    EnumerationParameter(const EnumerationParameter& other) = default;
    ~EnumerationParameter() override = default;

    // Default, value, then the options in order.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "EnumerationParameter"; }
    Persistent* CreateCopy() const override { return new EnumerationParameter(*this); }

    // The parameter element with one textItem child per option, in order.
    XmlObject ToXml() override;
    // "" restores the default; otherwise the text must be an option's name, letter case included,
    // or it is refused and the value stays.
    void SetValue(std::string text) override;
    std::string GetDefaultValue() override { return defaultValue; }
    std::string GetType() override;

    using Parameter::Set;
    // The texts and the default; the current value and the options stay.
    void Set(std::string name, std::string caption, std::string description, std::string newDefault);
    // The default is not checked against the options.
    void SetDefaultValue(std::string newDefault) { defaultValue = std::move(newDefault); }
    void AddOption(const std::string& name, const std::string& caption, const std::string& description);
    std::string GetValue() const { return value; }
    const std::vector<EnumOption>& GetOptions() const { return options; }

private:
    bool HasOption(const std::string& optionName) const;

    std::string value;
    std::string defaultValue;
    std::vector<EnumOption> options;
};
