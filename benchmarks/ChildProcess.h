#pragma once
#include <string>
#include <vector>

// What a child run left: its exit status (-1 when it did not exit normally) and what it
// wrote to standard output.
struct ChildRun {
    int exitStatus = -1;
    std::string output;
};

// Runs a program (looked up on PATH) to its end with this process's environment. Its standard
// output comes back through a pipe, so every child the benchmarks compare writes the same way;
// standard error is passed through. Raises std::runtime_error when the program cannot start.
ChildRun RunChild(const std::vector<std::string>& arguments);
