#pragma once
#include <functional>
#include <set>

class Device;

// Orders pointers by the objects they point to; a null pointer falls back to address order.
template <class T, class Compare>
struct deref_compare {
    bool operator()(const T* a, const T* b) const {
        if (a && b) return Compare()(*a, *b);
        return std::less<const T*>()(a, b);
    }
};

// The component's devices, ordered by name (numbers inside names compare by value).
using DeviceSet = std::set<Device*, deref_compare<Device, std::less<Device> > >;
