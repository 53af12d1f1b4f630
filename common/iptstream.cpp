#include "common/iptstream.h"

#include <ext/stdio_filebuf.h>
#include <memory>

#include "common/PersistentClassRegistry.h"
#include "common/StringUtils.h"

namespace {

// A name read from a damaged file, fit to be shown: the error's text travels in XML, which
// cannot carry control bytes at all, so every byte outside printable ASCII is shown as \xNN.
std::string Shown(const std::string& name) {
    std::string shown;
    for (unsigned char c : name)
        shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : strprintf("\\x%02x", c);
    return shown;
}

}  // namespace

iptstream::iptstream(const char* path) : buffer(std::make_unique<std::filebuf>()), file(buffer.get()) {
    if (!buffer->open(path, std::ios::binary | std::ios::in)) return;
    FindSize();
}

iptstream::iptstream(int descriptor)
    : buffer(std::make_unique<__gnu_cxx::stdio_filebuf<char>>(descriptor, std::ios::binary | std::ios::in)),
      file(buffer.get()) {
    if (buffer->is_open()) FindSize();
}

void iptstream::FindSize() {
    file.seekg(0, std::ios::end);
    std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    size = length > 0 ? static_cast<unsigned long>(length) : 0;
}

iptstream::~iptstream() { close(); }

void iptstream::close() {
    if (buffer->is_open()) buffer->close();
}

void iptstream::Fail(const std::string& what) const {
    throw VokError("Damaged persistent file", what + " at byte " + std::to_string(position), "");
}

// Cannot wrap below zero: position grows only in ReadBytes, after the wanted size was checked
// against this very difference.
unsigned long iptstream::Remaining() const { return size - position; }

void iptstream::CheckCount(unsigned long count, unsigned long bytesEach) const {
    if (bytesEach == 0) bytesEach = 1;
    // Divides instead of multiplying, since a damaged count times bytesEach could overflow and
    // pass. With 20 bytes left and 8 each, 20 / 8 = 2, so a count of 3 is refused.
    if (count > Remaining() / bytesEach)
        Fail("count " + std::to_string(count) + " larger than the " + std::to_string(Remaining()) + " bytes left");
}

void iptstream::ReadBytes(void* data, std::size_t wanted) {
    if (!buffer->is_open()) Fail("file not open");
    if (wanted > Remaining())
        Fail("needed " + std::to_string(wanted) + " bytes, " + std::to_string(Remaining()) + " left");
    file.read(static_cast<char*>(data), static_cast<std::streamsize>(wanted));
    if (static_cast<std::size_t>(file.gcount()) != wanted)
        Fail("needed " + std::to_string(wanted) + " bytes, read " + std::to_string(file.gcount()));
    position += wanted;
}

iptstream& iptstream::operator>>(int& value) {
    ReadBytes(&value, sizeof value);
    return *this;
}

iptstream& iptstream::operator>>(unsigned long& value) {
    ReadBytes(&value, sizeof value);
    return *this;
}

iptstream& iptstream::operator>>(bool& value) {
    unsigned char byte = 0;
    ReadBytes(&byte, 1);
    value = byte != 0;
    return *this;
}

iptstream& iptstream::operator>>(std::string& value) {
    unsigned long length = 0;
    *this >> length;
    CheckCount(length, 1);
    std::string text(length, '\0');
    if (length) ReadBytes(&text[0], length);
    // Swapped in only once all bytes have arrived, so a failed read leaves the caller's string as
    // it was.
    value.swap(text);
    return *this;
}

std::string iptstream::ReadString() {
    std::string value;
    *this >> value;
    return value;
}

int iptstream::ReadTag() {
    int tag = 0;
    *this >> tag;
    if (tag != nullEntry && tag != objectEntry && tag != referenceEntry)
        Fail("unknown entry tag " + std::to_string(tag));
    return tag;
}

Persistent* iptstream::ReadNewObject() {
    std::string className = ReadString();
    int version = 0;
    *this >> version;
    std::unique_ptr<Persistent> object(PersistentClassRegistry::Create(className));
    if (!object) Fail("unknown class \"" + Shown(className) + "\"");
    // Known before its fields are read, so that the objects inside it can refer back to it.
    std::size_t index = seen.size();
    seen.push_back(object.get());
    try {
        object->ReadAndWrite(*this, readDirection, static_cast<unsigned int>(version));
    } catch (...) {
        // Unwinding deletes the object, so its slot must not keep the pointer. The slot is emptied
        // rather than removed because nested objects may already hold later ones.
        seen[index] = nullptr;
        throw;
    }
    return object.release();
}

iptstream& iptstream::operator>>(Persistent*& object) {
    // Cleared first, so that a raise leaves the caller with null and not a stale pointer.
    object = nullptr;
    int tag = ReadTag();
    if (tag == referenceEntry) Fail("reference where an owned object belongs");
    if (tag == objectEntry) object = ReadNewObject();
    return *this;
}

Persistent* iptstream::ReadReference() {
    int tag = ReadTag();
    if (tag == nullEntry) return nullptr;
    if (tag == objectEntry) Fail("new object where a reference belongs");
    unsigned long index = 0;
    *this >> index;
    // An empty slot is an object held by value or one whose reading failed; neither can be pointed
    // to.
    if (index >= seen.size() || !seen[index]) Fail("reference to unknown object " + std::to_string(index));
    return seen[index];
}

iptstream& iptstream::operator>>(Persistent& object) {
    if (ReadTag() != objectEntry) Fail("missing object entry");
    std::string className = ReadString();
    if (className != object.GetRealClassName())
        Fail("class \"" + Shown(className) + "\" where \"" + object.GetRealClassName() + "\" belongs");
    int version = 0;
    *this >> version;
    // Objects held by value are copied into their container, so nothing may refer to this one;
    // its place in the list keeps the indices in step with the writer's.
    seen.push_back(nullptr);
    object.ReadAndWrite(*this, readDirection, static_cast<unsigned int>(version));
    return *this;
}
