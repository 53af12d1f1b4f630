#include "host/report/EvidenceFiles.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace evidencefiles {
namespace {

// An open file, closed when it goes; -1 holds none.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::optional<std::string> Refused(std::string* why, const std::string& text) {
    if (why) *why = text;
    return std::nullopt;
}

// What makes the file no recording of this process's; empty when it is one.
std::string Unlike(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return "it is no regular file";
    if (status.st_uid != ::geteuid()) return "it belongs to user " + std::to_string(status.st_uid);
    if (status.st_nlink != 1) return "it has other names";
    if (status.st_size > maxRecordingBytes)
        return "it is larger than any recording (" + std::to_string(status.st_size) + " bytes)";
    return "";
}

// Reads to the end, or fails once there is more than a recording can hold (a file that grows
// while it is read is no finished recording).
bool ReadAll(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > static_cast<std::size_t>(maxRecordingBytes)) return false;
    }
}

// Takes away a file this program began and could not finish; returns `why`.
std::string Removed(const std::string& path, std::string why) {
    ::unlink(path.c_str());
    return why;
}

}  // namespace

std::optional<std::string> ReadOwnRecording(const std::string& path, std::string* why) {
    // O_NONBLOCK: a FIFO put in the file's place opens without waiting for a writer.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return Refused(why, errno == ELOOP ? "it is a link" : std::strerror(errno));
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) return Refused(why, std::strerror(errno));
    std::string unlike = Unlike(status);
    if (!unlike.empty()) return Refused(why, unlike);
    std::string bytes;
    if (!ReadAll(file.fd, bytes)) return Refused(why, "it cannot be read whole");
    return bytes;
}

std::string WriteNewFile(const std::string& path, const std::string& bytes) {
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
    if (file.fd < 0) return std::strerror(errno);
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t written = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return Removed(path, written < 0 ? std::strerror(errno) : "nothing written");
        done += static_cast<std::size_t>(written);
    }
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return Removed(path, std::strerror(errno));
    return "";
}

bool IsEmptyDirectory(const std::string& directory) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
    if (!listing) return false;
    while (dirent* entry = ::readdir(listing.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) return false;
    return true;
}

}  // namespace evidencefiles
