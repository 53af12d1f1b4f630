/*
 * Formats debug text into a fixed buffer and passes it to the installed sink, or to standard
 * error. The atomic switch is tested before any formatting or locking, and one mutex covers both
 * replacing the sink and calling it.
 */
#include "common/Debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<bool> debugEnabled{false};

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void EnableDebugOutput(bool enabled) { debugEnabled = enabled; }

bool IsDebugOutputEnabled() { return debugEnabled; }

void SetDebugSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink() = std::move(sink);
}

void dbgprintf(const char* format, ...) {
    if (!debugEnabled) return;
    char buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    // vsnprintf returns the untruncated length, so a 5000-character message is cut to 4095 here.
    std::string text(buffer, static_cast<std::size_t>(length) < sizeof buffer ? static_cast<std::size_t>(length)
                                                                              : sizeof buffer - 1);
    // Held while the sink runs, so a sink must not call SetDebugSink: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (Sink())
        Sink()(text);
    else
        std::fputs(text.c_str(), stderr);
}
