#pragma once
#include <string>

// A working directory of the host's own for an installed media directory, which the host must
// not write into (the component records "tempfile.wav" where it runs, and the host holds that
// directory; see WorkingDirectoryLock): a fresh directory under TMPDIR (else /tmp) holding a
// link to each sound file, removed with everything in it when the object goes (or, when the
// host was killed, by the next host that makes one).
class MediaWorkspace {
public:
    // Raises std::runtime_error when the directory cannot be made or a link cannot be placed.
    explicit MediaWorkspace(const std::string& mediaDirectory);
    ~MediaWorkspace();
    MediaWorkspace(const MediaWorkspace&) = delete;
    MediaWorkspace& operator=(const MediaWorkspace&) = delete;

    const std::string& Path() const { return path; }

private:
    void LinkFiles(const std::string& mediaDirectory) const;
    void Remove() const;

    std::string path;
};
