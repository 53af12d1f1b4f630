#include "host/MediaWorkspace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "common/StaleFiles.h"

namespace {

const char prefix[] = "rodadev-host-";

using DirectoryHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

std::vector<std::string> EntryNames(const std::string& directory) {
    std::vector<std::string> names;
    DirectoryHandle handle(opendir(directory.c_str()), &closedir);
    if (!handle) return names;
    while (const dirent* entry = readdir(handle.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

std::string Failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

MediaWorkspace::MediaWorkspace(const std::string& mediaDirectory) {
    const char* named = std::getenv("TMPDIR");
    std::string temporary = named && *named ? named : "/tmp";
    // A host killed during a run had no time to remove its directory; the links in it stay links.
    stalefiles::RemoveLeftovers(temporary, prefix);
    std::string pattern = temporary + "/" + stalefiles::OwnName(prefix) + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error(Failure("make the working directory", pattern));
    path = pattern;
    try {
        LinkFiles(mediaDirectory);
    } catch (...) {
        Remove();
        throw;
    }
}

MediaWorkspace::~MediaWorkspace() { Remove(); }

void MediaWorkspace::Remove() const {
    for (const std::string& name : EntryNames(path)) unlink((path + "/" + name).c_str());
    rmdir(path.c_str());
}

void MediaWorkspace::LinkFiles(const std::string& mediaDirectory) const {
    for (const std::string& name : EntryNames(mediaDirectory)) {
        std::string link = path + "/" + name;
        if (symlink((mediaDirectory + "/" + name).c_str(), link.c_str()) != 0)
            throw std::runtime_error(Failure("link the sound file", link));
    }
}
