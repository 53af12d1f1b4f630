#pragma once
#include <string>

class ptstream;
class PersistentByProxy;

// Direction of ReadAndWrite: 0 reads (the stream is an iptstream), any other value writes.
enum direction { readDirection = 0, writeDirection = 1 };

// Base of every class that can be saved and read back by class name.
class Persistent {
public:
    virtual ~Persistent() = default;
    // Format version of the class's record.
    virtual unsigned int Version() const { return 0; }
    // Reads or writes the fields, base class first, then the class's own in declaration order.
    virtual void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) = 0;
    // Becomes a copy of `other`; nothing happens for an object of another class or for itself.
    virtual void CopyFromPointer(const Persistent* other) = 0;
    // The name the class is registered under.
    virtual std::string GetRealClassName() const = 0;
    virtual Persistent* CreateCopy() const = 0;
};

// What the registry keeps of a class: its name and how to make an empty object of it.
struct ClassRegistration {
    std::string className;
    Persistent* (*creator)() = nullptr;
    PersistentByProxy* (*proxyCreator)() = nullptr;
};
