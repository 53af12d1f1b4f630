#pragma once
#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "common/ptstream.h"

// Input persistence stream over a binary file. Every length and count is checked against what
// is left of the file, so a damaged file raises VokError ("Damaged persistent file") and never
// makes the reader allocate what the file cannot hold.
class iptstream : public ptstream {
public:
    explicit iptstream(const char* path);
    // Reads a file the caller opened for reading and hands over (closed with the stream); a
    // descriptor that is not open leaves the stream without a file.
    explicit iptstream(int descriptor);
    ~iptstream() override;
    bool IsWriting() const override { return false; }
    bool good() const override { return file.good(); }
    void close();

    iptstream& operator>>(int& value);
    iptstream& operator>>(unsigned long& value);
    iptstream& operator>>(bool& value);
    iptstream& operator>>(std::string& value);
    std::string ReadString();
    // An owned object: a new object entry, created through the class registry, or null.
    // The caller owns the result. References are refused: an owner holds a fresh object.
    iptstream& operator>>(Persistent*& object);
    // A shared pointer: a reference to an object already read, or null.
    Persistent* ReadReference();
    // Fills `object` from an entry that must name the object's own class.
    iptstream& operator>>(Persistent& object);

    // Raises unless `count` entries of at least `bytesEach` bytes fit in the rest of the file.
    void CheckCount(unsigned long count, unsigned long bytesEach) const;
    unsigned long Remaining() const;
    // Raises VokError with `what` and where in the file it happened.
    [[noreturn]] void Fail(const std::string& what) const;

private:
    void ReadBytes(void* data, std::size_t size);
    int ReadTag();
    Persistent* ReadNewObject();

    void FindSize();

    std::unique_ptr<std::filebuf> buffer;
    std::istream file;
    unsigned long size = 0;
    unsigned long position = 0;
    // Objects in order of first appearance; a reference is an index into this list.
    std::vector<Persistent*> seen;
};
