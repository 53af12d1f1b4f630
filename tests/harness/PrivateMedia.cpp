/*
 * Walks the build's media folder once, at construction, and makes a symbolic link of the same name
 * for each regular file it does not skip.
 */
#include "tests/harness/PrivateMedia.h"

#include <filesystem>

#include "simulator/machine/BenchPaths.h"

PrivateMedia::PrivateMedia() {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(BinaryDirectory() + "/media")) {
        const std::string name = entry.path().filename().string();
        if (name == "tempfile.wav" || name.front() == '.' || !entry.is_regular_file()) continue;
        fs::create_symlink(entry.path(), directory.Path() + "/" + name);
    }
}
