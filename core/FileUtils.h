#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

// True when the file can be opened for reading. The open does not wait: a FIFO would hold it
// until a writer came.
bool FileExists(const std::string& path);
// What a file of type `mode` is, for a message: "a directory", "a FIFO", "a character device"...
std::string FileKind(mode_t mode);
// Opens `path` (a link is followed) for reading when it is a regular file, and returns the
// descriptor; -1 when it cannot be opened (errno says why), or when it is no regular file:
// `refusal` then says what it is. Nothing here waits or wakes a device: a FIFO would hold the
// open until a writer came, and a device node may do anything at its open, so neither is
// opened at all, and the open does not wait should one be put in the file's place meanwhile.
int OpenRegularFileForReading(const std::string& path, std::string& refusal);
// The device and inode of `path` when it is a regular file (a rename keeps them); nothing for
// a missing path or anything else (a link is followed).
std::optional<std::pair<dev_t, ino_t>> RegularFileIdentity(const std::string& path);
// The file that `path` names once every symbolic link on the way to it is followed: `path`
// itself when it is no link, else what the last link of the chain names (which need not
// exist). Empty, with errno, when the chain cannot be followed (ELOOP for a loop).
std::string FinalLinkTarget(const std::string& path);
// lockf F_LOCK / F_ULOCK from the current position over the file's length; lockf's result.
int lockfile(int fd);
int unlockfile(int fd);
