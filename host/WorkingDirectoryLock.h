#pragma once
#include <stdexcept>
#include <string>

// Holds the working directory for this host's component while it lives: the component records
// "tempfile.wav" there and the host takes it from there, so two hosts running tests in one
// directory would take each other's recordings (and number and caption them wrongly). A second
// host that asks for the same directory is refused instead. The hold is an flock on the
// directory itself, which the kernel lets go when the process ends, however it ends.
class WorkingDirectoryLock {
public:
    // Another host runs tests in the directory.
    struct Taken : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Holds the current working directory; raises Taken when another process holds it, and
    // std::runtime_error when it cannot be opened.
    WorkingDirectoryLock();
    ~WorkingDirectoryLock();
    WorkingDirectoryLock(const WorkingDirectoryLock&) = delete;
    WorkingDirectoryLock& operator=(const WorkingDirectoryLock&) = delete;

private:
    int fd = -1;
};
