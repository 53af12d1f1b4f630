#include "device/Interface.h"

#include "common/Persist.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<Interface> InterfaceClassRegistrar;

Interface::Interface(const std::string& name, const std::string& caption, const std::string& description,
                     InterfaceRole role)
    : name(name), caption(caption), description(description), role(role) {}

void Interface::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Persist(stream, dir, name);
    Persist(stream, dir, caption);
    Persist(stream, dir, description);
    int roleValue = role;
    Persist(stream, dir, roleValue);
    // An unknown value read back is kept as it is; the device element then names no role for it.
    if (dir == readDirection) role = static_cast<InterfaceRole>(roleValue);
}

void Interface::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }
