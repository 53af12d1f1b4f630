/*
 * Clears two file capabilities from the calling thread's effective set and later puts the saved
 * set back. Constructor and destructor must run on the same thread, as the system calls touch only
 * that one.
 */
#include "tests/harness/DroppedFileOverride.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Both capability numbers are below 32 (1 and 2, giving the mask 6), so only data[0] is concerned.
constexpr std::uint32_t fileOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The raw calls act on the calling thread alone (the C library's wrappers may not).
bool GetCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

DroppedFileOverride::DroppedFileOverride() {
    __user_cap_data_struct data[2] = {};
    if (!GetCapabilities(data) || (data[0].effective & fileOverrides) == 0) return;
    savedEffective[0] = data[0].effective;
    savedEffective[1] = data[1].effective;
    // The permitted set is left alone; that is what allows the destructor to raise them again.
    data[0].effective &= ~fileOverrides;
    dropped = SetCapabilities(data);
}

DroppedFileOverride::~DroppedFileOverride() {
    if (!dropped) return;
    __user_cap_data_struct data[2] = {};
    if (!GetCapabilities(data)) return;
    data[0].effective = savedEffective[0];
    data[1].effective = savedEffective[1];
    SetCapabilities(data);
}
