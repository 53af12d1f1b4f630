/*
 * Carries byte and word port accesses either to a PortSpace set by the program or to the real
 * ports. A routed access goes straight to the space; otherwise the thread must first hold the
 * kernel's permission for each port touched, and a refused read gives all ones while a refused
 * write is dropped. Permission answers are cached per thread and tied to a generation number,
 * which changes with the request function.
 */
#include "common/HardwareAccess.h"
#include "common/PortPermission.h"

#include <sys/io.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>

#include "common/Debug.h"

namespace {

// Null means the real ports. Only the pointer is kept here, so the space must live as long as
// accesses may reach it.
std::atomic<PortSpace*> portSpace{nullptr};
std::atomic<PortPermissionRequest> permissionRequest{&ioperm};
// Bumped whenever the request changes, so that no thread trusts an answer of the old one.
std::atomic<unsigned> permissionGeneration{1};

// The kernel keeps the I/O permission bitmap per thread, so each thread asks for itself.
struct ThreadPortPermissions {
    // Starts below the global counter's 1, so a thread's first check sets up its cache.
    unsigned generation = 0;
    std::unordered_map<std::uint16_t, bool> granted;
};
thread_local ThreadPortPermissions threadPermissions;

// Shared by all threads, unlike the permission cache, so a port refused in several threads is
// still reported once per generation.
struct RefusalReports {
    std::mutex mutex;
    unsigned generation = 0;
    std::set<std::uint16_t> ports;
};

RefusalReports& Refusals() {
    static RefusalReports reports;
    return reports;
}

// One debug line per port: the speaker code polls its ports in loops.
void ReportRefusal(std::uint16_t port, int error, unsigned generation) {
    RefusalReports& reports = Refusals();
    std::lock_guard<std::mutex> lock(reports.mutex);
    if (reports.generation != generation) {
        reports.ports.clear();
        reports.generation = generation;
    }
    if (!reports.ports.insert(port).second) return;
    dbgprintf("[port] no access to I/O port 0x%04x (%s): reads give all ones, writes are dropped\n",
              static_cast<unsigned>(port), std::strerror(error));
}

bool MayUsePort(std::uint16_t port) {
    ThreadPortPermissions& own = threadPermissions;
    // Read before the request is called: if the request changes in between, the answer is filed
    // under the old generation and asked for again next time.
    const unsigned generation = permissionGeneration.load();
    if (own.generation != generation) {
        own.granted.clear();
        own.generation = generation;
    }
    auto known = own.granted.find(port);
    if (known != own.granted.end()) return known->second;
    errno = 0;
    const bool granted = permissionRequest.load()(port, 1, 1) == 0;
    // Saved at once, since the calls that follow may change errno.
    const int error = errno;
    // Refusals are cached too, so polling a forbidden port costs no system call each time.
    own.granted.emplace(port, granted);
    if (!granted) ReportRefusal(port, error, generation);
    return granted;
}

// A word spans two ports; one past 0xFFFF does not exist.
bool MayUsePorts(std::uint16_t port, unsigned count) {
    for (unsigned step = 0; step < count; ++step) {
        // Computed as unsigned, so a word at 0xFFFF reaches 0x10000 and is refused instead of
        // wrapping to port 0.
        const unsigned next = port + step;
        if (next > 0xFFFF || !MayUsePort(static_cast<std::uint16_t>(next))) return false;
    }
    return true;
}

PortSpace* RoutedSpace() { return portSpace.load(std::memory_order_acquire); }

}  // namespace

void SetPortPermissionRequest(PortPermissionRequest request) {
    // The request is stored before the counter moves; the other way round, a thread could file the
    // old request's answer under the new generation.
    permissionRequest.store(request ? request : &ioperm);
    permissionGeneration.fetch_add(1);
}

// The release store pairs with the acquire load in RoutedSpace: a thread that sees the pointer
// also sees the space set up before this call.
void dvmSetPortSpace(PortSpace* space) { portSpace.store(space, std::memory_order_release); }

std::uint8_t dvmIoportinb(std::uint16_t port) {
    if (PortSpace* space = RoutedSpace()) return space->InByte(port);
    if (!MayUsePorts(port, 1)) return 0xFF;
    return inb(port);
}

void dvmIoportoutb(std::uint16_t port, std::uint8_t value) {
    if (PortSpace* space = RoutedSpace()) return space->OutByte(port, value);
    if (!MayUsePorts(port, 1)) return;
    // The system's outb takes the value first and the port second, the reverse of this function.
    outb(value, port);
}

std::uint16_t dvmIoportinw(std::uint16_t port) {
    if (PortSpace* space = RoutedSpace()) return space->InWord(port);
    if (!MayUsePorts(port, 2)) return 0xFFFF;
    return inw(port);
}

void dvmIoportoutw(std::uint16_t port, std::uint16_t value) {
    if (PortSpace* space = RoutedSpace()) return space->OutWord(port, value);
    if (!MayUsePorts(port, 2)) return;
    outw(value, port);
}
