#include "test/RunCancelMark.h"

namespace {
thread_local const std::atomic<bool>* currentMark = nullptr;
}

RunCancelMark::RunCancelMark(const std::atomic<bool>& mark) : previous(currentMark) { currentMark = &mark; }

RunCancelMark::~RunCancelMark() { currentMark = previous; }

bool RunCancelMark::Raised() {
    const std::atomic<bool>* mark = currentMark;
    return mark && mark->load();
}
