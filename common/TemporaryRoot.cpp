#include "common/TemporaryRoot.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace temporaryroot {
namespace {

const char fallback[] = "/tmp";

// Resolved once, before the process changes its working directory: a relative TMPDIR read
// after that names another place, or none.
std::string Absolute(const std::string& path) {
    if (path[0] == '/') return path;
    char current[PATH_MAX];
    if (!::getcwd(current, sizeof current)) return "";
    return std::string(current) + "/" + path;
}

}  // namespace

std::string Unsafe(const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) return "it is not a directory";
    if (status.st_uid != ::geteuid() && status.st_uid != 0) return "it belongs to another user";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
        return "others may write into it and it has no sticky bit";
    return "";
}

Choice Choose() {
    const char* named = std::getenv("TMPDIR");
    if (!named || !*named) return {fallback, ""};
    std::string path = Absolute(named);
    if (path.empty())
        return {fallback, std::string("TMPDIR ") + named + " is not used (" + std::strerror(errno) +
                              "): temporary files go to " + fallback};
    struct stat status {};
    std::string reason = ::stat(path.c_str(), &status) != 0 ? std::strerror(errno) : Unsafe(status);
    if (!reason.empty())
        return {fallback, "TMPDIR " + path + " is not used (" + reason + "): temporary files go to " + fallback};
    return {path, ""};
}

}  // namespace temporaryroot
