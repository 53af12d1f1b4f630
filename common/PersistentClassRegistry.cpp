/*
 * Keeps a process-wide map from class name to registration, through which registrars add classes
 * and readers of saved files create objects. One mutex guards the map in each operation.
 */
#include "common/PersistentClassRegistry.h"

PersistentClassRegistry& PersistentClassRegistry::Instance() {
    // Built on first use: registrars run while libraries load, in no fixed order.
    static PersistentClassRegistry registry;
    return registry;
}

void PersistentClassRegistry::RegisterPersistentClass(const ClassRegistration& registration) {
    PersistentClassRegistry& registry = Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A second registration under the same name replaces the first.
    registry.classes[registration.className] = registration;
}

Persistent* PersistentClassRegistry::Create(const std::string& className) {
    PersistentClassRegistry& registry = Instance();
    Persistent* (*creator)() = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto found = registry.classes.find(className);
        if (found == registry.classes.end()) return nullptr;
        creator = found->second.creator;
    }
    // The creator runs after the lock is released, so a constructor that uses the registry itself
    // does not deadlock on the mutex.
    return creator ? creator() : nullptr;
}

bool PersistentClassRegistry::IsRegistered(const std::string& className) {
    PersistentClassRegistry& registry = Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.classes.count(className) != 0;
}
