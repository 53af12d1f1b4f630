/*
 * Prints the broken promise and its detail to stderr, then aborts the process.
 */
#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

void FuzzFailure(const std::string& promise, const std::string& detail) {
    std::fprintf(stderr, "\n*** broken promise: %s\n*** on: %s\n", promise.c_str(), detail.c_str());
    std::fflush(stderr);
    std::abort();
}
