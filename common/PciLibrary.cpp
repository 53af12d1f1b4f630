#include "common/PciLibrary.h"

extern "C" {
#include <pci/pci.h>
}

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "common/Debug.h"

namespace {

// Where a libpci error on this thread jumps to instead of exiting.
thread_local std::jmp_buf* pciEscape = nullptr;

void LogPciMessage(const char* kind, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    dbgprintf("[pci] libpci %s: %s\n", kind, text);
}

__attribute__((noreturn, format(printf, 1, 2))) void OnPciError(char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogPciMessage("error", format, arguments);
    va_end(arguments);
    // Every call into libpci runs under Guarded(), so there always is a way back.
    if (!pciEscape) std::abort();
    std::longjmp(*pciEscape, 1);
}

__attribute__((format(printf, 1, 2))) void OnPciWarning(char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogPciMessage("warning", format, arguments);
    va_end(arguments);
}

// libpci talks through its debug hook for every file it tries; that is noise here.
__attribute__((format(printf, 1, 2))) void OnPciDebug(char*, ...) {}

bool RunGuarded(void (*call)(void*), void* context) {
    std::jmp_buf escape;
    std::jmp_buf* const outer = pciEscape;
    if (setjmp(escape) != 0) {
        pciEscape = outer;
        return false;
    }
    pciEscape = &escape;
    call(context);
    pciEscape = outer;
    return true;
}

// Runs `body`, false when libpci raised an error inside it. The jump back skips the frames
// in between, so a body must not hold an object with a destructor across a libpci call.
template <typename Body>
bool Guarded(Body& body) {
    return RunGuarded([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}

// sysfs gives all 256 bytes to root only, and a dump holds what lspci printed (64 bytes for
// "lspci -x"), so after the whole block is refused take what there is, 16 bytes at a time.
void ReadConfig(pci_dev* function, PciBus::Config& config, int bytes) {
    config.fill(0xFF);
    if (pci_read_block(function, 0, config.data(), bytes)) return;
    for (int offset = 0; offset < bytes; offset += 16) {
        if (pci_read_block(function, offset, config.data() + offset, 16)) continue;
        for (int rest = offset; rest < bytes; ++rest) config[rest] = 0xFF;
        return;
    }
}

// Functions of domain 0 win an address: the caller's addresses carry no domain.
void AddFunctions(pci_access* access, PciBus& bus, int bytes) {
    PciBus::Config config;
    for (int pass = 0; pass < 2; ++pass) {
        for (pci_dev* function = access->devices; function; function = function->next) {
            if ((function->domain == 0) != (pass == 0)) continue;
            ReadConfig(function, config, bytes);
            bus.Add(function->bus, function->dev, function->func, config);
        }
    }
}

}  // namespace

PciLibrary::PciLibrary() : access(pci_alloc()) {
    access->error = OnPciError;
    access->warning = OnPciWarning;
    access->debug = OnPciDebug;
    // Names come from the local database only: no DNS lookups, no cache in the home directory.
    access->id_lookup_mode = 0;
}

PciLibrary::~PciLibrary() {
    pci_access* const closing = access;
    auto cleanup = [closing] { pci_cleanup(closing); };
    Guarded(cleanup);
}

bool PciLibrary::Open(const std::string& dumpPath) {
    if (opened) return true;
    // Never let libpci pick a method itself: its fallbacks poke the configuration ports.
    access->method = dumpPath.empty() ? PCI_ACCESS_SYS_BUS_PCI : PCI_ACCESS_DUMP;
    pci_access* const opening = access;
    const char* const path = dumpPath.c_str();
    auto init = [opening, path] {
        // libpci never writes through these; its prototypes merely lack const.
        if (opening->method == PCI_ACCESS_DUMP)
            pci_set_param(opening, const_cast<char*>("dump.name"), const_cast<char*>(path));
        pci_init(opening);
    };
    opened = Guarded(init);
    return opened;
}

PciBus PciLibrary::ReadBus(int bytes) {
    PciBus bus;
    if (!opened) return bus;
    bytes = bytes < 16 ? 16 : bytes > PciBus::configSize ? PciBus::configSize : bytes - bytes % 16;
    pci_access* const scanning = access;
    auto scan = [scanning, &bus, bytes] {
        pci_scan_bus(scanning);
        AddFunctions(scanning, bus, bytes);
    };
    if (!Guarded(scan)) return PciBus();
    return bus;
}

bool PciLibrary::LookupDeviceName(std::string& name, std::uint16_t vendor, std::uint16_t device) {
    char text[256];
    const char* found = nullptr;
    pci_access* const names = access;
    auto lookup = [names, &text, &found, vendor, device] {
        // NO_NUMBERS: an unknown ID gives null instead of a "Device 1234" placeholder.
        const int flags = PCI_LOOKUP_VENDOR | PCI_LOOKUP_DEVICE | PCI_LOOKUP_NO_NUMBERS | PCI_LOOKUP_NO_HWDB;
        found = pci_lookup_name(names, text, sizeof text, flags, static_cast<int>(vendor), static_cast<int>(device));
    };
    if (!Guarded(lookup) || !found) return false;
    name = found;
    return true;
}
