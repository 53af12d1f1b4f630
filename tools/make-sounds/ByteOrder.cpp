/*
 * Splits integers into bytes by shifting, so the result does not depend on the host's own byte
 * order, and writes a finished buffer to disk in one call.
 */
#include "tools/make-sounds/ByteOrder.h"

#include <fstream>
#include <stdexcept>

void AppendLittleEndian(std::vector<unsigned char>& out, unsigned long value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

void AppendBigEndian(std::vector<unsigned char>& out, unsigned long value, unsigned bytes) {
    for (unsigned i = bytes; i > 0; --i) out.push_back(static_cast<unsigned char>((value >> (8 * (i - 1))) & 0xFF));
}

void AppendTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot create " + path);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late write failure reaches the check below
    // instead of being lost in the destructor.
    file.close();
    if (!file) throw std::runtime_error("cannot write all of " + path);
}
