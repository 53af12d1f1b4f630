/*
 * Keeps three texts and a role, set at construction or read back from a persistence stream, and
 * hands them out through getters.
 */
#pragma once
#include <string>

#include "common/Persistent.h"
#include "device/InterfaceRole.h"

// A relation of a device to another device, held by value in the device.
class Interface : public Persistent {
public:
    Interface() = default;
    Interface(const std::string& name, const std::string& caption, const std::string& description, InterfaceRole role);

    // Handles name, caption, description and role in one fixed order for both directions, the role
    // as an int.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "Interface"; }
    Persistent* CreateCopy() const override { return new Interface(*this); }

    const std::string& GetName() const { return name; }
    const std::string& GetCaption() const { return caption; }
    const std::string& GetDescription() const { return description; }
    // May lie outside the three enumerators after a read, because ReadAndWrite keeps an unknown
    // number.
    InterfaceRole GetRole() const { return role; }

private:
    std::string name;
    std::string caption;
    std::string description;
    InterfaceRole role = parentRole;
};
