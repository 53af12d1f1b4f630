#pragma once
#include <stdexcept>

// A command line the host cannot carry out: its message is the one line the operator sees.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
