#include "host/report/EvidenceFiles.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace evidencefiles {
namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Takes away a file this program began and could not finish; returns `why`.
std::string Removed(const std::string& path, std::string why) {
    ::unlink(path.c_str());
    return why;
}

}  // namespace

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
