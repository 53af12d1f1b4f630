#pragma once
#include <string>

#include "common/Persistent.h"

// One choice of an enumeration parameter: the name the host sends back, and its texts.
class EnumOption : public Persistent {
public:
    EnumOption() = default;
    EnumOption(const std::string& name, const std::string& caption, const std::string& description);
    EnumOption(const EnumOption& other) = default;
    EnumOption& operator=(const EnumOption& other) = default;
    ~EnumOption() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "EnumOption"; }
    Persistent* CreateCopy() const override { return new EnumOption(*this); }

    std::string GetName() const { return name; }
    std::string GetCaption() const { return caption; }
    std::string GetDescription() const { return description; }

private:
    std::string name;
    std::string caption;
    std::string description;
};
