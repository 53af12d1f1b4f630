/*
 * Collects debug text through a sink whose mutex lets writers and readers run on different
 * threads.
 */
#include "tests/harness/BenchDebugLog.h"

#include "common/Debug.h"

BenchDebugLog::BenchDebugLog() : wasEnabled(IsDebugOutputEnabled()) {
    SetDebugSink([this](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
    });
    EnableDebugOutput(true);
}

BenchDebugLog::~BenchDebugLog() {
    EnableDebugOutput(wasEnabled);
    // The sink captured this object, so it is replaced before the members go.
    SetDebugSink({});
}

std::vector<std::string> BenchDebugLog::Lines() const {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
}

void BenchDebugLog::Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    lines.clear();
}
