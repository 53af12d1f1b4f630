/*
 * Keeps one configuration block per function in a hash map keyed by the packed address. Adding and
 * reading share AddressKey, so an address out of range is dropped on the way in and reads as all
 * ones on the way out.
 */
#include "common/PciBus.h"

namespace {

constexpr std::uint32_t absent = 0xFFFFFFFF;

// The address as the hardware packs it: 8 bits bus, 5 bits device, 3 bits function.
std::uint32_t AddressKey(int bus, int device, int function) {
    // The largest valid key is 255 << 8 | 31 << 3 | 7 = 0xFFFF, so no real address can equal
    // `absent`.
    if (bus < 0 || bus > 255 || device < 0 || device > 31 || function < 0 || function > 7) return absent;
    return static_cast<std::uint32_t>(bus << 8 | device << 3 | function);
}

}  // namespace

void PciBus::Add(int bus, int device, int function, const Config& config) {
    const std::uint32_t key = AddressKey(bus, device, function);
    if (key == absent) return;
    // emplace leaves an existing entry alone; the domain 0 pass of AddFunctions relies on that to
    // win.
    functions.emplace(key, config);
}

const PciBus::Config* PciBus::Find(int bus, int device, int function) const {
    const std::uint32_t key = AddressKey(bus, device, function);
    if (key == absent) return nullptr;
    auto found = functions.find(key);
    return found == functions.end() ? nullptr : &found->second;
}

std::uint8_t PciBus::ReadByte(int bus, int device, int function, int offset) const {
    const Config* config = Find(bus, device, function);
    if (!config || offset < 0 || offset >= configSize) return 0xFF;
    return (*config)[offset];
}

std::uint16_t PciBus::ReadWord(int bus, int device, int function, int offset) const {
    const Config* config = Find(bus, device, function);
    if (!config || offset < 0 || offset + 1 >= configSize) return 0xFFFF;
    // Bytes 0x86, 0x80 give 0x8086.
    return static_cast<std::uint16_t>((*config)[offset] | (*config)[offset + 1] << 8);
}
