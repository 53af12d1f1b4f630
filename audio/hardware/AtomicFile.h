#pragma once
#include <string>

// Writes a file so that its name shows either nothing new or the whole new content: the bytes
// go to a temporary file beside it, which Commit renames over the name. A file never committed
// (an error, a thrown exception, a cancelled thread's unwind) leaves only what was there before;
// the temporary a killed process could not remove is removed by the next one made beside it.
class AtomicFile {
public:
    // Creates the temporary file; raises VokError (the reason as its detail) when it cannot.
    explicit AtomicFile(const std::string& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends `bytes`; raises VokError when the disk refuses them.
    void Write(const std::string& bytes);
    // Puts the content under the final name; raises VokError when it cannot (nothing is left).
    void Commit();

private:
    [[noreturn]] void Fail(const char* what) const;

    std::string path;
    std::string temporaryPath;
    int fd = -1;
};
