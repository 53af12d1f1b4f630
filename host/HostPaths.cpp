#include "host/HostPaths.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

std::string ProgramDirectory() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return ".";
    std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char current[PATH_MAX];
    if (!getcwd(current, sizeof current)) return path;
    return std::string(current) + "/" + path;
}

std::string DefaultLibraryPath() { return ProgramDirectory() + "/" + RODADEV_DEFAULT_LIB; }

std::string DefaultMediaDirectory() {
    std::string media = ProgramDirectory() + "/media";
    return IsDirectory(media) ? media : "";
}

bool IsDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
