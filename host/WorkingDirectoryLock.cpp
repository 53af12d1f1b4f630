/*
 * Takes a non-blocking exclusive flock on the current directory in the constructor and keeps the
 * descriptor open until the destructor closes it.
 */
#include "host/WorkingDirectoryLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string CurrentDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : ".";
}

}  // namespace

WorkingDirectoryLock::WorkingDirectoryLock() {
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor, and with
    // it the hold.
    fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open the working directory " + CurrentDirectory() + ": " +
                                 std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
    // errno is saved because close may change it; the descriptor is closed by hand because a
    // constructor that throws gets no destructor call.
    int error = errno;
    ::close(fd);
    fd = -1;
    if (error == EWOULDBLOCK)
        throw Taken("another rodadev-host runs tests in " + CurrentDirectory() +
                    "; each needs a working directory of its own for its recordings (--media DIR)");
    throw std::runtime_error("cannot hold the working directory " + CurrentDirectory() + ": " + std::strerror(error));
}

WorkingDirectoryLock::~WorkingDirectoryLock() {
    if (fd >= 0) ::close(fd);
}
