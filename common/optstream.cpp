/*
 * Writes values and object graphs to a binary file in the raw layout iptstream reads. Object
 * pointers are looked up by address: the first appearance writes the whole entry, a later one only
 * its index, so cycles end and shared objects stay shared. Because the address is the identity,
 * objects must stay alive and in place until writing is finished. A failed write raises nothing
 * and only marks the stream, so callers close it and then ask good().
 */
#include "common/optstream.h"

#include <ext/stdio_filebuf.h>

optstream::optstream(const char* path) : buffer(std::make_unique<std::filebuf>()), file(buffer.get()) {
    // Opening the buffer directly does not touch the ostream's state, so the failure has to be
    // passed on by hand.
    if (!buffer->open(path, std::ios::binary | std::ios::out | std::ios::trunc)) file.setstate(std::ios::failbit);
}

optstream::optstream(int descriptor)
    : buffer(std::make_unique<__gnu_cxx::stdio_filebuf<char>>(descriptor, std::ios::binary | std::ios::out)),
      file(buffer.get()) {
    if (!buffer->is_open()) file.setstate(std::ios::failbit);
}

optstream::~optstream() { close(); }

void optstream::close() {
    // The buffer's close() returns null when the last flush fails. The destructor has nobody to
    // tell, so call this first when the outcome matters.
    if (buffer->is_open() && !buffer->close()) file.setstate(std::ios::failbit);
}

void optstream::WriteBytes(const void* data, std::size_t size) {
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

optstream& optstream::operator<<(int value) {
    WriteBytes(&value, sizeof value);
    return *this;
}

optstream& optstream::operator<<(unsigned long value) {
    WriteBytes(&value, sizeof value);
    return *this;
}

optstream& optstream::operator<<(bool value) {
    char byte = value ? 1 : 0;
    WriteBytes(&byte, 1);
    return *this;
}

optstream& optstream::operator<<(const std::string& value) {
    *this << static_cast<unsigned long>(value.size());
    WriteBytes(value.data(), value.size());
    return *this;
}

optstream& optstream::operator<<(const Persistent* object) {
    if (!object) return *this << static_cast<int>(nullEntry);
    auto known = written.find(object);
    if (known != written.end()) {
        *this << static_cast<int>(referenceEntry);
        return *this << known->second;
    }
    WriteObject(*object);
    return *this;
}

optstream& optstream::operator<<(const Persistent& object) {
    WriteObject(object);
    return *this;
}

void optstream::WriteObject(const Persistent& object) {
    unsigned long index = written.size();
    // Listed before its fields are written, so a pointer back to it from inside becomes a
    // reference. An outer object written first gets index 0 and one inside it 1, as the reader
    // counts them.
    written.emplace(&object, index);
    *this << static_cast<int>(objectEntry);
    *this << object.GetRealClassName();
    *this << static_cast<int>(object.Version());
    // ReadAndWrite is not const because one function serves both directions.
    const_cast<Persistent&>(object).ReadAndWrite(*this, writeDirection, object.Version());
}
