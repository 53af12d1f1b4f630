#pragma once
#include <unistd.h>

// Owns one open descriptor and closes it when it goes; a negative value owns nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return fd >= 0; }
    int Get() const { return fd; }

private:
    int fd;
};
