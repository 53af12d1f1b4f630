#pragma once
#include <string>
#include <vector>

// A fresh directory under /tmp, removed with everything in it when the object goes. Its name
// carries the process's id (`rodadev-test-<pid>-XXXXXX`), so that what a killed process left
// can be told from what a live one uses.
class TempDirectory {
public:
    // The prefix of every name the bench keeps under /tmp.
    static constexpr const char* prefix = "rodadev-test-";

    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& Path() const { return path; }
    // Writes `content` to a file in the directory and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content) const;
    // Removes what benches of processes no longer running left under /tmp: their directories,
    // and the umockdev beds their links name.
    static void RemoveLeftovers();

private:
    std::string path;
};

// The names of every entry in `directory`, hidden ones too, sorted; none when it cannot be read.
std::vector<std::string> FileNames(const std::string& directory);

// Changes the working directory for the lifetime of the object.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();

private:
    std::string previous;
};
