/*
 * Works out where the host's files are from the location of its own executable. Files beside the
 * program, as in a build tree, are preferred; otherwise the installed places are reached by
 * relative paths fixed at build time. Nothing is cached: each call asks the file system again.
 */
#include "host/HostPaths.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Installed, the program finds its files by its own location, so the whole tree can be moved
// (a package root, a scratch prefix) without an option or a variable.
std::string InstalledDataDirectory() { return ProgramDirectory() + "/" RODADEV_BIN_TO_DATA; }

std::string BuildMediaDirectory() { return ProgramDirectory() + "/media"; }

std::string InstalledMediaDirectory() { return InstalledDataDirectory() + "/media"; }

}  // namespace

std::string ProgramDirectory() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length;
    // "/opt/x/bin/rodadev-host" then gives "/opt/x/bin".
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return ".";
    std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char current[PATH_MAX];
    if (!getcwd(current, sizeof current)) return path;
    // Joined, not normalised: "../a.xml" in /tmp/w becomes "/tmp/w/../a.xml". The file need not
    // exist.
    return std::string(current) + "/" + path;
}

std::string LibraryDirectory() {
    std::string program = ProgramDirectory();
    // The component alone decides: the bench plugin is then expected in the same directory.
    if (IsRegularFile(program + "/" RODADEV_DEFAULT_LIB)) return program;
    return program + "/" RODADEV_BIN_TO_LIB;
}

std::string DefaultLibraryPath() { return LibraryDirectory() + "/" RODADEV_DEFAULT_LIB; }

std::string BenchPluginPath() { return LibraryDirectory() + "/rodadev-bench.so"; }

std::string DefaultMediaDirectory() {
    if (IsDirectory(BuildMediaDirectory())) return BuildMediaDirectory();
    if (IsDirectory(InstalledMediaDirectory())) return InstalledMediaDirectory();
    return "";
}

bool IsInstalledMediaDirectory(const std::string& directory) {
    // A build's own media directory takes precedence, so while it exists the answer is false even
    // for the installed path.
    return !directory.empty() && directory == InstalledMediaDirectory() && !IsDirectory(BuildMediaDirectory());
}

std::string DefaultCatalogDirectory() {
    std::string catalogs = InstalledDataDirectory() + "/locale";
    return IsDirectory(catalogs) ? catalogs : "";
}

bool IsDirectory(const std::string& path) {
    struct stat status {};
    // stat follows links, so a link to a directory counts; a path that cannot be examined does
    // not.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}
