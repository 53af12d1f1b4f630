#include "common/ptstream.h"

#include "common/iptstream.h"
#include "common/optstream.h"

optstream& Writer(ptstream& stream, direction dir) {
    if (dir == readDirection || !stream.IsWriting())
        throw VokError("Persistence direction does not match its stream", "write", "");
    // static_cast checks nothing itself; IsWriting() alone vouches for the type, so a stream that
    // answers true must be an optstream.
    return static_cast<optstream&>(stream);
}

iptstream& Reader(ptstream& stream, direction dir) {
    if (dir != readDirection || stream.IsWriting())
        throw VokError("Persistence direction does not match its stream", "read", "");
    return static_cast<iptstream&>(stream);
}

void Persist(ptstream& stream, direction dir, int& value) {
    if (dir != readDirection)
        Writer(stream, dir) << value;
    else
        Reader(stream, dir) >> value;
}

void Persist(ptstream& stream, direction dir, unsigned long& value) {
    if (dir != readDirection)
        Writer(stream, dir) << value;
    else
        Reader(stream, dir) >> value;
}

void Persist(ptstream& stream, direction dir, bool& value) {
    if (dir != readDirection)
        Writer(stream, dir) << value;
    else
        Reader(stream, dir) >> value;
}

void Persist(ptstream& stream, direction dir, std::string& value) {
    if (dir != readDirection)
        Writer(stream, dir) << value;
    else
        Reader(stream, dir) >> value;
}
