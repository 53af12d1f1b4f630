/*
 * Ties temporary directories and changes of working directory to object lifetimes, and lists
 * directory entries in a stable order.
 */
#include "simulator/machine/TempDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "common/StaleFiles.h"

TempDirectory::TempDirectory() {
    std::string pattern = "/tmp/" + stalefiles::OwnName(prefix) + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so afterwards the pattern holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

void TempDirectory::RemoveLeftovers() { stalefiles::RemoveLeftovers("/tmp", prefix, true); }

TempDirectory::~TempDirectory() {
    // With an error code, remove_all reports failure without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempDirectory::WriteFile(const std::string& name, const std::string& content) const {
    std::string file = path + "/" + name;
    // The temporary stream closes at the end of this statement, so the content is flushed before
    // the path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::vector<std::string> FileNames(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code unreadable;
    for (std::filesystem::directory_iterator entry(directory, unreadable), end; !unreadable && entry != end;
         entry.increment(unreadable))
        names.push_back(entry->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

WorkingDirectory::WorkingDirectory(const std::string& path) {
    char buffer[4096];
    // If getcwd fails, previous stays empty and the destructor changes nothing.
    if (getcwd(buffer, sizeof buffer)) previous = buffer;
    if (chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed: " + path);
}

WorkingDirectory::~WorkingDirectory() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) {}
}
