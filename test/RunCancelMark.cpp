#include "test/RunCancelMark.h"

#include <algorithm>
#include <thread>

namespace {
// Initial-exec: one pointer in the static TLS reserve that glibc keeps for libraries loaded
// later, instead of a block allocated per thread on first use, which the host's dlclose
// leaves behind in every thread that touched it (and LeakSanitizer then trips over).
thread_local const std::atomic<bool>* currentMark __attribute__((tls_model("initial-exec"))) = nullptr;

// How long a cancel may go unseen in Sleep; an operator does not notice it.
constexpr std::chrono::milliseconds sleepSlice{20};
}  // namespace

RunCancelMark::RunCancelMark(const std::atomic<bool>& mark) : previous(currentMark) { currentMark = &mark; }

RunCancelMark::~RunCancelMark() { currentMark = previous; }

bool RunCancelMark::Raised() {
    const std::atomic<bool>* mark = currentMark;
    return mark && mark->load();
}

bool RunCancelMark::Sleep(std::chrono::milliseconds length) {
    using Clock = std::chrono::steady_clock;
    // Against the clock, not by adding slices up: a slice that oversleeps does not lengthen it.
    const Clock::time_point end = Clock::now() + length;
    for (;;) {
        if (Raised()) return false;
        const Clock::time_point now = Clock::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, sleepSlice));
    }
}
