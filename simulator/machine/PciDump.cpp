/*
 * Renders PCI functions as lspci-style text and points the common library at that text through an
 * environment variable. Both constructors end in Activate, which remembers the old value, sets the
 * new one and resets the library's PCI access; the destructor undoes this. Since each object
 * restores what it found, nested objects must end in reverse order.
 */
#include "simulator/machine/PciDump.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/HardwareAccess.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/TempDirectory.h"

namespace {

const char* const dumpVariable = "VOKCOMMON_PCI_DUMP";

// Configuration space is little-endian: 0x8086 is stored as 86 80.
void PutWord(std::vector<std::uint8_t>& config, int offset, std::uint16_t value) {
    config[offset] = static_cast<std::uint8_t>(value & 0xFF);
    config[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Gives for example "00:1f.3 Class 0403: Device 8086:a3f0".
std::string AddressLine(const PciDumpFunction& function) {
    char line[64];
    std::snprintf(line, sizeof line, "%02x:%02x.%d Class %02x%02x: Device %04x:%04x\n", function.bus, function.device,
                  function.function, function.baseClass, function.subClass, function.vendor, function.deviceId);
    return line;
}

std::string HexLines(const std::vector<std::uint8_t>& config) {
    std::string text;
    char piece[24];
    for (std::size_t offset = 0; offset < config.size(); ++offset) {
        if (offset % 16 == 0) {
            std::snprintf(piece, sizeof piece, "%02zx:", offset);
            text += piece;
        }
        std::snprintf(piece, sizeof piece, " %02x", config[offset]);
        text += piece;
        // A row ends only at its 16th byte, so a length that is a multiple of 16 is needed for
        // Text's newline to make a blank line.
        if (offset % 16 == 15) text += '\n';
    }
    return text;
}

}  // namespace

std::vector<std::uint8_t> PciDump::Config(const PciDumpFunction& function) {
    // The fixed fields reach offset 0x2F, so the length must be at least 48.
    std::vector<std::uint8_t> config(static_cast<std::size_t>(function.length), 0);
    PutWord(config, 0x00, function.vendor);
    PutWord(config, 0x02, function.deviceId);
    config[0x0A] = function.subClass;
    config[0x0B] = function.baseClass;
    PutWord(config, 0x2C, function.subsystemVendor);
    PutWord(config, 0x2E, function.subsystem);
    // Applied last so that they win over the fields; offsets outside the length are skipped.
    for (const auto& [offset, value] : function.bytes)
        if (offset >= 0 && offset < function.length) config[offset] = value;
    return config;
}

std::string PciDump::Text(const std::vector<PciDumpFunction>& functions) {
    std::string text;
    for (const PciDumpFunction& function : functions) text += AddressLine(function) + HexLines(Config(function)) + "\n";
    return text;
}

std::string PciDump::DataFile(const std::string& name) { return SourceDirectory() + "/simulator/data/" + name; }

PciDump::PciDump(const std::vector<PciDumpFunction>& functions) : directory(std::make_unique<TempDirectory>()) {
    path = directory->WriteFile("bus.dump", Text(functions));
    Activate();
}

PciDump PciDump::OfFile(const std::string& path) { return PciDump(path); }

PciDump::PciDump(std::string givenPath) : path(std::move(givenPath)) { Activate(); }

void PciDump::Activate() {
    // An unset variable leaves previous empty, which the destructor tells apart from an empty
    // value.
    if (const char* value = std::getenv(dumpVariable)) previous = value;
    setenv(dumpVariable, path.c_str(), 1);
    dvmResetPciAccess();
}

PciDump::~PciDump() {
    if (previous)
        setenv(dumpVariable, previous->c_str(), 1);
    else
        unsetenv(dumpVariable);
    // The temporary directory is a member and outlives this body, so the reset happens before the
    // dump file goes.
    dvmResetPciAccess();
}
