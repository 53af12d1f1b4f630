#include "common/HardwareAccess.h"

#include <cstdlib>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>

#include "common/Debug.h"
#include "common/PciBus.h"
#include "common/PciLibrary.h"

namespace {

struct PciState {
    std::mutex mutex;
    std::optional<PciBus> bus;
    // Answers already looked up, by vendor and device (nullopt: unknown). The ID database takes
    // about 2 MiB once loaded, which a host's process should not carry for one name, so each
    // lookup loads it and lets it go; this cache spares repeated identifications the reload.
    std::map<std::uint32_t, std::optional<std::string>> names;
};

std::optional<std::string> LookUp(std::uint16_t vendor, std::uint16_t device) {
    std::string name;
    try {
        PciLibrary library;
        if (library.LookupDeviceName(name, vendor, device)) return name;
    } catch (const std::exception& error) {
        dbgprintf("[pci] name lookup failed: %s\n", error.what());
    }
    return std::nullopt;
}

PciState& State() {
    static PciState state;
    return state;
}

std::string DumpPath() {
    const char* path = std::getenv("VOKCOMMON_PCI_DUMP");
    return path ? path : "";
}

PciBus ScanBus() {
    const std::string path = DumpPath();
    try {
        PciLibrary library;
        PciBus bus = library.Open(path) ? library.ReadBus() : PciBus();
        dbgprintf("[pci] %zu functions on the bus of %s\n", bus.FunctionCount(), path.empty() ? "sysfs" : path.c_str());
        return bus;
    } catch (const std::exception& error) {
        dbgprintf("[pci] bus scan failed: %s\n", error.what());
        return PciBus();
    }
}

// The caller holds the state's mutex.
const PciBus& ScannedBus(PciState& state) {
    if (!state.bus) state.bus = ScanBus();
    return *state.bus;
}

}  // namespace

std::uint8_t dvmGetPciConfigBYTE(int bus, int device, int function, int offset) {
    PciState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return ScannedBus(state).ReadByte(bus, device, function, offset);
}

std::uint16_t dvmGetPciConfigWORD(int bus, int device, int function, int index) {
    if (index < 0 || index >= PciBus::configSize / 2) return 0xFFFF;
    PciState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return ScannedBus(state).ReadWord(bus, device, function, 2 * index);
}

bool dvmGetPCIDeviceName(std::string& name, std::uint16_t vendor, std::uint16_t device, std::uint16_t subsystemVendor,
                         std::uint16_t subsystem) {
    PciState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::uint32_t key = static_cast<std::uint32_t>(vendor) << 16 | device;
    auto known = state.names.find(key);
    if (known == state.names.end()) known = state.names.emplace(key, LookUp(vendor, device)).first;
    if (known->second) {
        name = *known->second;
        return true;
    }
    dbgprintf("[pci] no name for %04x:%04x (subsystem %04x:%04x)\n", vendor, device, subsystemVendor, subsystem);
    return false;
}

void dvmResetPciAccess() {
    PciState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.bus.reset();
}
