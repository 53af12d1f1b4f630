/*
 * Answers questions about files through plain POSIX calls and takes or drops advisory locks on
 * open descriptors, reporting failure by return value.
 */
#include "core/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<std::pair<dev_t, ino_t>> RegularFileIdentity(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return std::make_pair(status.st_dev, status.st_ino);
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

// An empty file gives length 0, which lockf takes as everything from the current position onward,
// however far the file grows. F_LOCK waits while another process holds the range.
int lockfile(int fd) { return ::lockf(fd, F_LOCK, LengthFromHere(fd)); }

int unlockfile(int fd) { return ::lockf(fd, F_ULOCK, LengthFromHere(fd)); }
