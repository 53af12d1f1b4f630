#pragma once
#include <string>

// A broken promise found by a fuzz target: says which and on what, then aborts, so that
// libFuzzer keeps the input that did it.
[[noreturn]] void FuzzFailure(const std::string& promise, const std::string& detail);

// Raises FuzzFailure unless `holds`.
inline void FuzzCheck(bool holds, const std::string& promise, const std::string& detail) {
    if (!holds) FuzzFailure(promise, detail);
}
