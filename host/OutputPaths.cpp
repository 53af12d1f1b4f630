#include "host/OutputPaths.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Works on the text alone: "report.xml" gives ".", "/a" gives "/" and "/a/b" gives "/a".
std::string ParentOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty when the calling user may add entries to the directory `path`.
std::string WhyNoNewEntries(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return "its directory " + path + " does not exist";
    if (!S_ISDIR(status.st_mode)) return path + " is not a directory";
    if (access(path.c_str(), W_OK | X_OK) != 0)
        return "its directory " + path + " cannot be written (" + std::strerror(errno) + ")";
    return "";
}

bool HoldsEntries(const std::string& path) {
    DIR* listing = opendir(path.c_str());
    if (!listing) return false;
    bool entries = false;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        // A directory lists itself and its parent even when empty, so these two names do not
        // count.
        if (name != "." && name != "..") entries = true;
    }
    closedir(listing);
    return entries;
}

}  // namespace

std::string WhyFileCannotBeWritten(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return WhyNoNewEntries(ParentOf(path));
    if (S_ISDIR(status.st_mode)) return "it is a directory";
    if (access(path.c_str(), W_OK) != 0) return std::string("it cannot be written (") + std::strerror(errno) + ")";
    return "";
}

std::string WhyDirectoryCannotBeFilled(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) return "it is not a directory";
        if (access(path.c_str(), W_OK | X_OK) != 0)
            return std::string("it cannot be written (") + std::strerror(errno) + ")";
        if (HoldsEntries(path)) return "it already holds files (give an empty or a new directory)";
        return "";
    }
    std::string ancestor = ParentOf(path);
    while (ancestor != "/" && stat(ancestor.c_str(), &status) != 0) ancestor = ParentOf(ancestor);
    std::string why = WhyNoNewEntries(ancestor);
    return why.empty() ? "" : "it cannot be made: " + why;
}
