#pragma once
#include <mutex>
#include <string>
#include <vector>

// Collects the debug output written while the object lives (debug output is switched on for
// that time); afterwards debug output is as it was and goes to its usual place again.
class BenchDebugLog {
public:
    BenchDebugLog();
    ~BenchDebugLog();
    BenchDebugLog(const BenchDebugLog&) = delete;
    BenchDebugLog& operator=(const BenchDebugLog&) = delete;

    // Each dbgprintf call's text, in order.
    std::vector<std::string> Lines() const;
    void Clear();

private:
    bool wasEnabled;
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};
