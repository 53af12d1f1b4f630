#pragma once
#include <string>

#include "parameter/Parameter.h"

// A yes/no setting; the host sends "1" or "0".
class BooleanParameter : public Parameter {
public:
    BooleanParameter() = default;
    BooleanParameter(const std::string& name, const std::string& caption, const std::string& description,
                     bool defaultValue);
    BooleanParameter(const BooleanParameter& other) = default;
    ~BooleanParameter() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "BooleanParameter"; }
    Persistent* CreateCopy() const override { return new BooleanParameter(*this); }

    // "" restores the default, "0" and "1" set it; anything else is refused and changes nothing.
    void SetValue(std::string text) override;
    std::string GetDefaultValue() override { return defaultValue ? "1" : "0"; }
    std::string GetType() override;

    using Parameter::Set;
    // The texts and the default; the current value stays.
    void Set(std::string name, std::string caption, std::string description, bool newDefault);
    void SetDefaultValue(bool newDefault) { defaultValue = newDefault; }
    bool GetValue() const { return value; }

private:
    bool defaultValue = false;
    bool value = false;
};
