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
    // The bus is first read header only: in a virtual machine each 4 bytes of configuration
    // read through sysfs is a round trip to the hypervisor, and the whole 256 bytes of every
    // function took 11 ms of an identification's 20. The first read beyond a header reads the
    // bus again, whole.
    bool whole = false;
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

// An unset variable and an empty one both give an empty path, which PciLibrary::Open takes as the
// machine's own bus.
std::string DumpPath() {
    const char* path = std::getenv("VOKCOMMON_PCI_DUMP");
    return path ? path : "";
}

PciBus ScanBus(int bytes) {
    const std::string path = DumpPath();
    try {
        PciLibrary library;
        PciBus bus = library.Open(path) ? library.ReadBus(bytes) : PciBus();
        dbgprintf("[pci] %zu functions on the bus of %s\n", bus.FunctionCount(), path.empty() ? "sysfs" : path.c_str());
        return bus;
    } catch (const std::exception& error) {
        dbgprintf("[pci] bus scan failed: %s\n", error.what());
        return PciBus();
    }
}

// The caller holds the state's mutex. `end` is one past the last byte the caller reads.
const PciBus& ScannedBus(PciState& state, int end) {
    const bool beyondHeader = end > PciBus::headerSize;
    if (!state.bus || (beyondHeader && !state.whole)) {
        state.whole = beyondHeader;
        state.bus = ScanBus(beyondHeader ? PciBus::configSize : PciBus::headerSize);
    }
    return *state.bus;
}

}  // namespace

std::uint8_t dvmGetPciConfigBYTE(int bus, int device, int function, int offset) {
    PciState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return ScannedBus(state, offset + 1).ReadByte(bus, device, function, offset);
}

std::uint16_t dvmGetPciConfigWORD(int bus, int device, int function, int index) {
    if (index < 0 || index >= PciBus::configSize / 2) return 0xFFFF;
    PciState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return ScannedBus(state, 2 * index + 2).ReadWord(bus, device, function, 2 * index);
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
