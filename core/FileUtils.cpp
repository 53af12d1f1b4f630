#include "core/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

bool FileExists(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

namespace {

// The file's length, found by seeking to its end and back; -1 when seeking fails.
off_t LengthFromHere(int fd) {
    off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0) return -1;
    off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || ::lseek(fd, here, SEEK_SET) < 0) return -1;
    return end;
}

}  // namespace

int lockfile(int fd) { return ::lockf(fd, F_LOCK, LengthFromHere(fd)); }

int unlockfile(int fd) { return ::lockf(fd, F_ULOCK, LengthFromHere(fd)); }
