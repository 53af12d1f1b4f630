#pragma once

// Where a function sits on the PCI bus: bus, device (slot) and function, as lspci writes them
// ("00:1f.3"). No domain: the bus scan's addresses carry none (domain 0 wins an address).
struct PciLocation {
    int bus = 0;
    int device = 0;
    int function = 0;

    bool operator==(const PciLocation& other) const {
        return bus == other.bus && device == other.device && function == other.function;
    }
    bool operator!=(const PciLocation& other) const { return !(*this == other); }
};
