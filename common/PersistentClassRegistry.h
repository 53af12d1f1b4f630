#pragma once
#include <map>
#include <mutex>
#include <string>

#include "common/Persistent.h"

// Classes creatable by name when a saved file is read back.
class PersistentClassRegistry {
public:
    // Registers (or re-registers) a class under its name.
    static void RegisterPersistentClass(const ClassRegistration& registration);
    // A new default object of the named class; null when the name is not registered.
    static Persistent* Create(const std::string& className);
    static bool IsRegistered(const std::string& className);

private:
    static PersistentClassRegistry& Instance();
    std::mutex mutex;
    std::map<std::string, ClassRegistration> classes;
};
