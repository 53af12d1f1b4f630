#include "host/MediaWorkspace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/StaleFiles.h"
#include "common/TemporaryRoot.h"

namespace {

const char prefix[] = "rodadev-host-";

using DirectoryHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

// The entries of the directory open at `descriptor`, which stays open; none when it cannot be read.
std::vector<std::string> EntryNames(int descriptor) {
    std::vector<std::string> names;
    int own = ::openat(descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return names;
    DirectoryHandle handle(::fdopendir(own), &closedir);
    if (!handle) {
        ::close(own);
        return names;
    }
    while (const dirent* entry = ::readdir(handle.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

std::vector<std::string> EntryNames(const std::string& directory) {
    int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return {};
    std::vector<std::string> names = EntryNames(descriptor);
    ::close(descriptor);
    return names;
}

std::string Failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The temporary root, open, and checked on what was opened rather than on a name that may
// have changed since.
int OpenRoot(const std::string& root) {
    int descriptor = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) throw std::runtime_error(Failure("open the temporary directory", root));
    struct stat status {};
    std::string unsafe = ::fstat(descriptor, &status) != 0 ? std::strerror(errno) : temporaryroot::Unsafe(status);
    if (unsafe.empty()) return descriptor;
    ::close(descriptor);
    throw std::runtime_error("cannot make the working directory in " + root + ": " + unsafe);
}

}  // namespace

MediaWorkspace::MediaWorkspace(const std::string& mediaDirectory) {
    std::string root = temporaryroot::Choose().path;
    parent = OpenRoot(root);
    // A host killed during a run had no time to remove its directory; the links in it stay links.
    stalefiles::RemoveLeftovers(root, prefix);
    std::string pattern = root + "/" + stalefiles::OwnName(prefix) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::string failure = Failure("make the working directory", pattern);
        ::close(parent);
        throw std::runtime_error(failure);
    }
    path = pattern;
    name = pattern.substr(root.size() + 1);
    try {
        // The root is one only this user or root may rename in, so the name still holds what
        // mkdtemp made; from here on the descriptor does.
        directory = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (directory < 0) throw std::runtime_error(Failure("open the working directory", path));
        LinkFiles(mediaDirectory);
    } catch (...) {
        Remove();
        throw;
    }
}

MediaWorkspace::~MediaWorkspace() { Remove(); }

void MediaWorkspace::Enter() const {
    if (::fchdir(directory) != 0) throw std::runtime_error(Failure("change to the working directory", path));
}

void MediaWorkspace::Remove() const {
    struct stat made {};
    struct stat named {};
    bool removable = directory >= 0 && ::fstat(directory, &made) == 0 &&
                     ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(made, named);
    if (directory >= 0) {
        for (const std::string& entry : EntryNames(directory))
            if (::unlinkat(directory, entry.c_str(), 0) != 0 && errno == EISDIR)
                ::unlinkat(directory, entry.c_str(), AT_REMOVEDIR);
        ::close(directory);
    }
    // Renamed away and replaced, the name is another's now; what was moved stays, empty.
    if (directory < 0 || removable) ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    ::close(parent);
}

void MediaWorkspace::LinkFiles(const std::string& mediaDirectory) const {
    for (const std::string& entry : EntryNames(mediaDirectory)) {
        if (::symlinkat((mediaDirectory + "/" + entry).c_str(), directory, entry.c_str()) != 0)
            throw std::runtime_error(Failure("link the sound file", path + "/" + entry));
    }
}
