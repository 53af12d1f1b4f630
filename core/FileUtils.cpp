/*
 * Answers questions about paths and locks open descriptors with plain POSIX calls. Type checks use
 * stat and so see through links, while FinalLinkTarget uses lstat to walk a chain itself. The lock
 * and unlock calls share one helper that measures the file.
 */
#include "core/FileUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string FileKind(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG: return "a regular file";
        case S_IFDIR: return "a directory";
        case S_IFIFO: return "a FIFO";
        case S_IFSOCK: return "a socket";
        case S_IFCHR: return "a character device";
        case S_IFBLK: return "a block device";
        case S_IFLNK: return "a symbolic link";
        default: return "a file of unknown type";
    }
}

int OpenRegularFileForReading(const std::string& path, std::string& refusal) {
    refusal.clear();
    struct stat status {};
    // Checked before the open, so a FIFO or device is refused untouched. A failed stat leaves
    // `refusal` empty and errno set, which tells the two kinds of -1 apart.
    if (::stat(path.c_str(), &status) != 0) return -1;
    if (!S_ISREG(status.st_mode)) {
        refusal = FileKind(status.st_mode) + ", no regular file";
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The name may have come to mean another file since stat, so the type is checked again on the
    // descriptor itself.
    if (::fstat(fd, &status) != 0) {
        // close may overwrite errno, and the caller needs the cause from fstat.
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        refusal = FileKind(status.st_mode) + ", no regular file";
        return -1;
    }
    // Reading a regular file never waits anyway; the stream is given an ordinary descriptor.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::optional<std::pair<dev_t, ino_t>> RegularFileIdentity(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return std::make_pair(status.st_dev, status.st_ino);
}

std::string FinalLinkTarget(const std::string& path) {
    // The kernel's own bound on the links of one lookup.
    const int mostLinks = 40;
    std::string current = path;
    // Forty links take hops 0 to 39, and hop 40 finds that the last name is no link.
    for (int hops = 0; hops <= mostLinks; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        // The spare byte exposes truncation: for a size of 5 the buffer holds 6, so a length of 5
        // is complete and 6 means try again.
        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256) + 1, '\0');
        ssize_t length = ::readlink(current.c_str(), &target[0], target.size());
        if (length < 0) return "";
        // A link that grew since lstat: its size again.
        if (static_cast<std::size_t>(length) == target.size()) continue;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty()) {
            errno = ENOENT;
            return "";
        }
        // A relative target is relative to the link's own directory.
        std::string::size_type slash = current.rfind('/');
        // "/a/b/link" pointing to "../c" becomes "/a/b/../c"; a link name without a slash leaves
        // the target relative to the working directory.
        if (target[0] != '/' && slash != std::string::npos) target = current.substr(0, slash + 1) + target;
        current = target;
    }
    errno = ELOOP;
    return "";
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

// The range starts at the current position, so the descriptor must stand where it stood when it
// was locked.
int unlockfile(int fd) { return ::lockf(fd, F_ULOCK, LengthFromHere(fd)); }
