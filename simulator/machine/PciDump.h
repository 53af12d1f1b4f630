#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TempDirectory;

// One PCI function as "lspci -x" shows it. Fields left out read as an absent ID or zero.
struct PciDumpFunction {
    int bus = 0;
    int device = 0;
    int function = 0;
    std::uint16_t vendor = 0xFFFF;
    std::uint16_t deviceId = 0xFFFF;
    std::uint8_t baseClass = 0;
    std::uint8_t subClass = 0;
    std::uint16_t subsystemVendor = 0;
    std::uint16_t subsystem = 0;
    // Bytes written: 64 as "lspci -x" prints, 256 as "lspci -xxx" does.
    int length = 64;
    // Further bytes by offset, written over the fields above.
    std::map<int, std::uint8_t> bytes;
};

// Makes the common library read a dump file in place of the machine's PCI bus while the
// object lives: points VOKCOMMON_PCI_DUMP at the file and has the library scan again; the
// destructor puts the variable back, removes a file it wrote and has the library scan again.
class PciDump {
public:
    // Writes the functions to a fresh dump file.
    explicit PciDump(const std::vector<PciDumpFunction>& functions);
    // Uses the file at `path` as it is: test data, or a path where nothing exists.
    static PciDump OfFile(const std::string& path);
    ~PciDump();
    PciDump(const PciDump&) = delete;
    PciDump& operator=(const PciDump&) = delete;

    const std::string& Path() const { return path; }
    // The dump text: per function its address line, 16 bytes a line, then a blank line.
    static std::string Text(const std::vector<PciDumpFunction>& functions);
    // The configuration bytes the dump holds for one function.
    static std::vector<std::uint8_t> Config(const PciDumpFunction& function);
    // A dump file of the bench's data folder (simulator/data).
    static std::string DataFile(const std::string& name);

private:
    explicit PciDump(std::string path);
    void Activate();

    std::unique_ptr<TempDirectory> directory;
    std::string path;
    std::optional<std::string> previous;
};
