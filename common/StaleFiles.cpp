/*
 * Clears away what dead processes left in a directory, recognising their entries by the process id
 * in the name. RemoveLeftovers walks the directory and removes an entry only after its name, its
 * process and its owner have all been checked. Errors while removing are ignored, and an
 * unreadable directory simply ends the walk.
 */
#include "common/StaleFiles.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stalefiles {
namespace {

// The process id the name carries after `prefix`; 0 when it carries none.
pid_t OwnerOf(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    std::string rest = name.substr(prefix.size());
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    // Nine digits at most, so the number fits a 32-bit pid_t.
    if (digits == 0 || digits > 9) return 0;
    // After a prefix "rec", "rec12.wav" and "rec12-a" belong to process 12, while "rec12x" belongs
    // to none.
    if (digits < rest.size() && rest[digits] != '.' && rest[digits] != '-') return 0;
    return static_cast<pid_t>(std::strtol(rest.substr(0, digits).c_str(), nullptr, 10));
}

// EPERM means it runs, under another user.
bool IsDead(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

bool IsOwn(const std::string& path, bool followLink) {
    struct stat status {};
    int result = followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    return result == 0 && status.st_uid == ::geteuid();
}

void Remove(const std::filesystem::path& entry, bool followLinks) {
    std::error_code ignored;
    // The target goes first, because once the link is removed nothing tells where it pointed.
    if (followLinks && std::filesystem::is_symlink(entry, ignored) && IsOwn(entry, true)) {
        std::filesystem::path target = std::filesystem::read_symlink(entry, ignored);
        // A relative target stays: it counts from the link's directory, but remove_all would
        // resolve it from the working directory.
        if (!ignored && target.is_absolute()) std::filesystem::remove_all(target, ignored);
    }
    // remove_all takes a link itself, never what it points at.
    std::filesystem::remove_all(entry, ignored);
}

}  // namespace

std::string OwnName(const std::string& prefix) { return prefix + std::to_string(::getpid()); }

int RemoveLeftovers(const std::string& directory, const std::string& prefix, bool followLinks) {
    int removed = 0;
    std::error_code unreadable;
    for (std::filesystem::directory_iterator entry(directory.empty() ? "." : directory, unreadable), end;
         !unreadable && entry != end; entry.increment(unreadable)) {
        pid_t owner = OwnerOf(entry->path().filename().string(), prefix);
        // An owner of 0 must stop here, as kill with pid 0 addresses the whole process group.
        // lstat judges a link by its own owner, not its target's.
        if (owner <= 0 || owner == ::getpid() || !IsDead(owner) || !IsOwn(entry->path().string(), false)) continue;
        Remove(entry->path(), followLinks);
        ++removed;
    }
    return removed;
}

}  // namespace stalefiles
