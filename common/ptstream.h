#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "common/Persistent.h"
#include "common/VokError.h"

// Base of the two persistence streams.
//
// Encoding: int 4 bytes, unsigned long 8 bytes, bool 1 byte, all little-endian raw bytes; a
// string is its length (8 bytes) and its bytes. An object entry starts with an int tag:
// 0 null pointer; 1 a new object: class name, version (int), then its fields; 2 a reference to
// an object already in the stream: its index (8 bytes) in order of first appearance.
class ptstream {
public:
    virtual ~ptstream() = default;
    virtual bool IsWriting() const = 0;
    // False once an open, a write or a read failed.
    virtual bool good() const = 0;

protected:
    enum EntryTag : int { nullEntry = 0, objectEntry = 1, referenceEntry = 2 };
};

class optstream;
class iptstream;

// Field transfer used by ReadAndWrite: writes on an optstream, reads on an iptstream.
void Persist(ptstream& stream, direction dir, int& value);
void Persist(ptstream& stream, direction dir, unsigned long& value);
void Persist(ptstream& stream, direction dir, bool& value);
void Persist(ptstream& stream, direction dir, std::string& value);

// Raises VokError when the direction does not match the stream.
optstream& Writer(ptstream& stream, direction dir);
iptstream& Reader(ptstream& stream, direction dir);
