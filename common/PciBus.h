#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

// The configuration space of every function found on the PCI bus, read once, so that a
// caller may walk all 256 x 32 x 8 addresses without going back to the kernel for each.
class PciBus {
public:
    static constexpr int configSize = 256;
    // The standard header: identification, class, subsystem, resources. All an unprivileged
    // reader gets from sysfs, and all the component reads.
    static constexpr int headerSize = 64;
    using Config = std::array<std::uint8_t, configSize>;

    // Keeps the function's configuration; ignored when the address is taken or out of range.
    void Add(int bus, int device, int function, const Config& config);
    // All ones (0xFF) for an absent function or an offset outside the configuration space.
    std::uint8_t ReadByte(int bus, int device, int function, int offset) const;
    // The little-endian word at byte `offset`; 0xFFFF for an absent function.
    std::uint16_t ReadWord(int bus, int device, int function, int offset) const;
    std::size_t FunctionCount() const { return functions.size(); }

private:
    const Config* Find(int bus, int device, int function) const;

    std::unordered_map<std::uint32_t, Config> functions;
};
