#pragma once
#include <cstdint>
#include <string>

// PC hardware and environment facts, as the component sees them. None of these reports an
// error: without the privilege to reach a port a read gives 0xFF and a write is dropped.

// I/O ports (ioperm and inb/outb on a real machine).
std::uint8_t dvmIoportinb(std::uint16_t port);
void dvmIoportoutb(std::uint16_t port, std::uint8_t value);
std::uint16_t dvmIoportinw(std::uint16_t port);
void dvmIoportoutw(std::uint16_t port, std::uint16_t value);

// Stands in for the port space, so a simulated bench can answer in place of the hardware.
class PortSpace {
public:
    virtual ~PortSpace() = default;
    virtual std::uint8_t InByte(std::uint16_t port) = 0;
    virtual void OutByte(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint16_t InWord(std::uint16_t port) = 0;
    virtual void OutWord(std::uint16_t port, std::uint16_t value) = 0;
};
// Routes every port access to `space` (not owned); null goes back to the real ports.
void dvmSetPortSpace(PortSpace* space);

// PCI configuration space through libpci: sysfs on a real machine, or the dump file named by
// VOKCOMMON_PCI_DUMP ("lspci -x" format). The bus is scanned once; an absent function reads
// as all ones (0xFF bytes, 0xFFFF words), as on real hardware.
std::uint8_t dvmGetPciConfigBYTE(int bus, int device, int function, int offset);
// The word at word index `index` (byte offset 2 x index): 0 vendor, 1 device, 22 subsystem
// vendor, 23 subsystem.
std::uint16_t dvmGetPciConfigWORD(int bus, int device, int function, int index);
// Fills `name` from the PCI ID database; false (name untouched) when the IDs are unknown.
bool dvmGetPCIDeviceName(std::string& name, std::uint16_t vendor, std::uint16_t device, std::uint16_t subsystemVendor,
                         std::uint16_t subsystem);
// Forgets the scanned bus, so the next access scans again (after VOKCOMMON_PCI_DUMP changed).
void dvmResetPciAccess();

// Processors: the one the calling thread runs on, the mask available to the process (bit n
// for processor n, up to 64), and restricting the calling thread to a mask.
int dvmGetCurrentCPU();
std::uint64_t dvmGetCpuAvailMask();
void dvmSetTaskAffinity(std::uint64_t mask);

// True when the environment variable VOKCOMMON_FACTORY, respectively VOKCOMMON_DIAGS_MEDIA, is "1".
bool dvmIsFactory();
bool dvmIsDiagsCD();
