#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

// True when the file can be opened for reading.
bool FileExists(const std::string& path);
// The device and inode of `path` when it is a regular file (a rename keeps them); nothing for
// a missing path or anything else (a link is followed).
std::optional<std::pair<dev_t, ino_t>> RegularFileIdentity(const std::string& path);
// lockf F_LOCK / F_ULOCK from the current position over the file's length; lockf's result.
int lockfile(int fd);
int unlockfile(int fd);
