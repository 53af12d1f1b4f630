#pragma once
#include <string>
#include <sys/stat.h>

// Where a process keeps its temporary directories. A directory that others may write into
// without the sticky bit lets any of them rename an entry away and put a link in its place, so
// that what the process later removes "in its directory" is removed wherever the link points.
namespace temporaryroot {

// Why a directory of this status is no place for temporary files; empty when it is one: it
// belongs to this user or to root, and only they may rename its entries (no write for group or
// others, or the sticky bit).
std::string Unsafe(const struct stat& status);

struct Choice {
    std::string path;
    // Why TMPDIR was not taken, as the operator should read it; empty when it was, or unset.
    std::string refused;
};

// TMPDIR, made absolute against the working directory, when it is a safe directory; /tmp
// otherwise (which the caller checks again on what it opens: it may be unsafe too).
Choice Choose();

}  // namespace temporaryroot
