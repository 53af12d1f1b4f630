#include "common/TemporaryRoot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace temporaryroot {
namespace {

const char fallback[] = "/tmp";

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
    std::string path = named;
    struct stat status {};
    std::string reason = ::stat(path.c_str(), &status) != 0 ? std::strerror(errno) : Unsafe(status);
    if (!reason.empty())
        return {fallback, "TMPDIR " + path + " is not used (" + reason + "): temporary files go to " + fallback};
    return {path, ""};
}

}  // namespace temporaryroot
