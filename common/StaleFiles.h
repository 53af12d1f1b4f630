#pragma once
#include <string>

// Files and directories a process keeps under a name that carries its process id,
// `PREFIX<pid>` or `PREFIX<pid>.…` / `PREFIX<pid>-…`: what a killed run left there is removed at
// a later start, and never what a process still alive uses.
namespace stalefiles {

// `prefix` followed by this process's id.
std::string OwnName(const std::string& prefix);
// Removes the entries of `directory` named after `prefix` and a process that no longer runs,
// when they belong to this user: a file or a link itself (`followLinks`: first what the link
// points at, when that belongs to this user too), a directory with everything in it. Entries
// of live processes, of other users, or that do not carry a number stay. Returns how many went.
int RemoveLeftovers(const std::string& directory, const std::string& prefix, bool followLinks = false);

}  // namespace stalefiles
