#pragma once
#include <string>
#include <utility>

#include "parameter/Parameter.h"

// A free text setting, such as an instruction shown to the operator.
class StringParameter : public Parameter {
public:
    StringParameter() = default;
    StringParameter(const std::string& name, const std::string& caption, const std::string& description,
                    const std::string& defaultValue);
    StringParameter(const StringParameter& other) = default;
    ~StringParameter() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "StringParameter"; }
    Persistent* CreateCopy() const override { return new StringParameter(*this); }

    // "" restores the default; any other text becomes the value. Never refuses.
    void SetValue(std::string text) override;
    std::string GetDefaultValue() override { return defaultValue; }
    std::string GetType() override;

    using Parameter::Set;
    // The texts and the default; the current value stays.
    void Set(std::string name, std::string caption, std::string description, std::string newDefault);
    void SetDefaultValue(std::string newDefault) { defaultValue = std::move(newDefault); }
    std::string GetValue() const { return value; }

private:
    std::string defaultValue;
    std::string value;
};
