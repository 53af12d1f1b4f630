#pragma once
#include <cstdint>
#include <string>

#include "common/PciBus.h"

struct pci_access;

// One session of libpci. Whatever libpci cannot do is logged and ends only the call that
// met it: libpci's own error handler would end the host's process.
class PciLibrary {
public:
    PciLibrary();
    ~PciLibrary();
    PciLibrary(const PciLibrary&) = delete;
    PciLibrary& operator=(const PciLibrary&) = delete;

    // Opens the "lspci -x" dump at `dumpPath`, or the machine's bus through sysfs when it is
    // empty; false when libpci could not (a missing or garbled dump among others).
    bool Open(const std::string& dumpPath);
    // Every function of the opened bus, the first `bytes` of each configuration read (the rest
    // all ones); an empty bus when none is open or the scan failed.
    PciBus ReadBus(int bytes = PciBus::configSize);
    // "Vendor Device" from the PCI ID database; false (name untouched) for unknown IDs.
    bool LookupDeviceName(std::string& name, std::uint16_t vendor, std::uint16_t device);

private:
    pci_access* access;
    bool opened = false;
};
