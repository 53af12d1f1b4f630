#pragma once
#include <new>
#include <typeinfo>

#include "common/Persistent.h"
#include "common/PersistentClassRegistry.h"

// Registers T with the class registry while the library loads; one global object per class,
// named after it (SearchDeviceClassRegistrar, ...), defined in the class's own source file.
template <class T>
class ClassRegistrar {
public:
    ClassRegistrar() {
        T sample;
        ClassRegistration registration;
        registration.className = sample.GetRealClassName();
        registration.creator = &ClassRegistrar<T>::CreateObject;
        registration.proxyCreator = nullptr;
        PersistentClassRegistry::RegisterPersistentClass(registration);
    }
    static Persistent* CreateObject() { return new T(); }
};

// CopyFromPointer of a class T: rebuilds `self` in place as a copy of `other` when `other` is
// a T (and not `self`); anything else leaves `self` unchanged. Only an object whose own class
// is T is rebuilt, so the storage always fits.
template <class T>
void CopyFromPointerAs(T* self, const Persistent* other) {
    const T* source = dynamic_cast<const T*>(other);
    if (!source || source == self || typeid(*self) != typeid(T)) return;
    T copy(*source);
    self->~T();
    new (self) T(copy);
}
