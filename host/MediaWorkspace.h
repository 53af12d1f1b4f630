#pragma once
#include <string>

// A working directory of the host's own for an installed media directory, which the host must
// not write into (the component records "tempfile.wav" where it runs, and the host holds that
// directory; see WorkingDirectoryLock): a fresh directory under the temporary root (see
// temporaryroot::Choose) holding a link to each sound file, removed with everything in it when
// the object goes (or, when the host was killed, by the next host that makes one).
//
// Everything in it is reached through the directory's own descriptor, never by its path: a
// name in the temporary root can be renamed away and replaced by a link while the host runs,
// and what the host removes must be what it made, not what the link names.
class MediaWorkspace {
public:
    // Raises std::runtime_error when the temporary root is unsafe, or the directory cannot be
    // made or a link cannot be placed.
    explicit MediaWorkspace(const std::string& mediaDirectory);
    ~MediaWorkspace();
    MediaWorkspace(const MediaWorkspace&) = delete;
    MediaWorkspace& operator=(const MediaWorkspace&) = delete;

    const std::string& Path() const { return path; }
    // Makes the directory the working directory, by its descriptor. Raises std::runtime_error
    // when that fails.
    void Enter() const;

private:
    void LinkFiles(const std::string& mediaDirectory) const;
    void Remove() const;

    std::string path;
    std::string name;
    int parent = -1;
    int directory = -1;
};
