#pragma once
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "common/ptstream.h"

// Output persistence stream over a binary file (created or truncated).
class optstream : public ptstream {
public:
    // A file that cannot be opened leaves the stream failed.
    explicit optstream(const char* path);
    // Writes to a file the caller opened for writing and hands over (closed with the stream);
    // a descriptor that is not open leaves the stream failed.
    explicit optstream(int descriptor);
    ~optstream() override;
    bool IsWriting() const override { return true; }
    bool good() const override { return file.good(); }
    // Flushes and closes; good() then tells whether everything reached the file.
    void close();

    optstream& operator<<(int value);
    optstream& operator<<(unsigned long value);
    optstream& operator<<(bool value);
    optstream& operator<<(const std::string& value);
    // An object entry; an object already written in this stream becomes a reference.
    optstream& operator<<(const Persistent* object);
    // An object entry for an object held by value.
    optstream& operator<<(const Persistent& object);
    void WriteString(const std::string& value) { *this << value; }

private:
    void WriteBytes(const void* data, std::size_t size);
    void WriteObject(const Persistent& object);

    std::unique_ptr<std::filebuf> buffer;
    std::ostream file;
    // indexed_pointer::by_address: objects already written, with their index.
    std::map<const Persistent*, unsigned long> written;
};
