#pragma once
// What a ReadAndWrite needs: the two streams, the field transfers and the list templates.
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "common/iptstream.h"
#include "common/optstream.h"
#include "common/ptstream.h"

// Object lists and pointers of ReadAndWrite.
template <class T>
T* ReadOwned(iptstream& in) {
    Persistent* object = nullptr;
    in >> object;
    if (!object) return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed) {
        std::string name = object->GetRealClassName();
        delete object;
        in.Fail("unexpected class " + name);
    }
    return typed;
}

// A pointer whose object is owned elsewhere in the stream (a test's device, say).
template <class T>
void PersistSharedPointer(ptstream& stream, direction dir, T*& pointer) {
    if (dir != readDirection) {
        Writer(stream, dir) << static_cast<const Persistent*>(pointer);
        return;
    }
    iptstream& in = Reader(stream, dir);
    Persistent* object = in.ReadReference();
    T* typed = dynamic_cast<T*>(object);
    if (object && !typed) in.Fail("reference to an object of class " + object->GetRealClassName());
    pointer = typed;
}

// A list of owned object pointers: count, then one entry each. Reading appends.
template <class T>
void PersistOwnedPointers(ptstream& stream, direction dir, std::vector<T*>& list) {
    if (dir != readDirection) {
        optstream& out = Writer(stream, dir);
        out << static_cast<unsigned long>(list.size());
        for (T* element : list) out << static_cast<const Persistent*>(element);
        return;
    }
    iptstream& in = Reader(stream, dir);
    unsigned long count = 0;
    in >> count;
    in.CheckCount(count, sizeof(int));
    for (unsigned long i = 0; i < count; ++i) list.push_back(ReadOwned<T>(in));
}

// The same for a set; an element equal to one already held is not kept (and is deleted).
template <class T, class Compare>
void PersistOwnedPointers(ptstream& stream, direction dir, std::set<T*, Compare>& set) {
    if (dir != readDirection) {
        optstream& out = Writer(stream, dir);
        out << static_cast<unsigned long>(set.size());
        for (T* element : set) out << static_cast<const Persistent*>(element);
        return;
    }
    iptstream& in = Reader(stream, dir);
    unsigned long count = 0;
    in >> count;
    in.CheckCount(count, sizeof(int));
    for (unsigned long i = 0; i < count; ++i) {
        T* element = ReadOwned<T>(in);
        if (!element || !set.insert(element).second) delete element;
    }
}

// A list of objects held by value: count, then one entry each. Reading appends.
template <class T>
void PersistObjects(ptstream& stream, direction dir, std::vector<T>& list) {
    if (dir != readDirection) {
        optstream& out = Writer(stream, dir);
        out << static_cast<unsigned long>(list.size());
        for (const T& element : list) out << static_cast<const Persistent&>(element);
        return;
    }
    iptstream& in = Reader(stream, dir);
    unsigned long count = 0;
    in >> count;
    in.CheckCount(count, sizeof(int));
    for (unsigned long i = 0; i < count; ++i) {
        T element;
        in >> static_cast<Persistent&>(element);
        list.push_back(element);
    }
}

// Typed pointer readers: the class is the one named in the file and must fit the pointer.
template <class T,
          class = std::enable_if_t<std::is_base_of<Persistent, T>::value && !std::is_same<T, Persistent>::value>>
iptstream& operator>>(iptstream& in, T*& pointer) {
    pointer = ReadOwned<T>(in);
    return in;
}
