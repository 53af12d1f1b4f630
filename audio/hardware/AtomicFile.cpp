#include "audio/hardware/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/StaleFiles.h"
#include "common/VokError.h"

namespace {

// The directory part of `path` with its slash ("" for a bare name) and the name part.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path(path) {
    auto [directory, name] = SplitPath(path);
    // Hidden, and in the same directory, so that the rename cannot cross file systems; named
    // after this process, so that what a killed run left (it had no time to remove its
    // temporary) is told from a live recorder's and goes here.
    std::string prefix = "." + name + ".";
    stalefiles::RemoveLeftovers(directory, prefix);
    std::string pattern = directory + stalefiles::OwnName(prefix) + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) Fail("Cannot create the recording file");
    temporaryPath = buffer.data();
    // mkostemp keeps the file to its owner; a recording is for anyone to play back.
    ::fchmod(fd, 0644);
}

AtomicFile::~AtomicFile() {
    if (fd >= 0) ::close(fd);
    if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
}

void AtomicFile::Write(const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) Fail("Cannot write the recording file");
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void AtomicFile::Commit() {
    int descriptor = fd;
    fd = -1;
    if (::close(descriptor) != 0) Fail("Cannot write the recording file");
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) Fail("Cannot write the recording file");
    temporaryPath.clear();
}

void AtomicFile::Fail(const char* what) const { throw VokError(what, path, std::strerror(errno)); }
