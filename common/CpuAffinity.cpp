#include "common/HardwareAccess.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Debug.h"

namespace {

constexpr int maskBits = 64;

std::uint64_t MaskOf(const cpu_set_t& set) {
    std::uint64_t mask = 0;
    for (int cpu = 0; cpu < maskBits; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= std::uint64_t{1} << cpu;
    return mask;
}

std::uint64_t AffinityOf(pid_t task) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(task, sizeof set, &set) != 0) {
        dbgprintf("[cpu] sched_getaffinity(%d) failed: %s\n", static_cast<int>(task), std::strerror(errno));
        return 0;
    }
    return MaskOf(set);
}

// Taken when the library is loaded, before any test narrowed a thread: the run sequence
// widens a thread again with this mask, and the thread it runs on may be the main thread,
// whose affinity is what the kernel reports as the process's.
const std::uint64_t processMaskAtLoad = AffinityOf(getpid());

}  // namespace

int dvmGetCurrentCPU() {
    const int cpu = sched_getcpu();
    return cpu < 0 ? 0 : cpu;
}

std::uint64_t dvmGetCpuAvailMask() {
    if (processMaskAtLoad != 0) return processMaskAtLoad;
    return AffinityOf(getpid());
}

void dvmSetTaskAffinity(std::uint64_t mask) {
    if (mask == 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < maskBits; ++cpu)
        if (mask & std::uint64_t{1} << cpu) CPU_SET(cpu, &set);
    // pid 0 is the calling thread alone, not the whole process.
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        dbgprintf("[cpu] sched_setaffinity(0x%llx) failed: %s\n", static_cast<unsigned long long>(mask),
                  std::strerror(errno));
}
