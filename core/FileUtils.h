#pragma once
#include <string>

// True when the file can be opened for reading.
bool FileExists(const std::string& path);
// lockf F_LOCK / F_ULOCK from the current position over the file's length; lockf's result.
int lockfile(int fd);
int unlockfile(int fd);
