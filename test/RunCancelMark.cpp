#include "test/RunCancelMark.h"

namespace {
// Initial-exec: one pointer in the static TLS reserve that glibc keeps for libraries loaded
// later, instead of a block allocated per thread on first use, which the host's dlclose
// leaves behind in every thread that touched it (and LeakSanitizer then trips over).
thread_local const std::atomic<bool>* currentMark __attribute__((tls_model("initial-exec"))) = nullptr;
}  // namespace

RunCancelMark::RunCancelMark(const std::atomic<bool>& mark) : previous(currentMark) { currentMark = &mark; }

RunCancelMark::~RunCancelMark() { currentMark = previous; }

bool RunCancelMark::Raised() {
    const std::atomic<bool>* mark = currentMark;
    return mark && mark->load();
}
