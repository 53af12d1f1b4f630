#pragma once
#include <string>
#include <vector>

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& Path() const { return path; }
    // Writes `content` to a file in the directory and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content) const;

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
