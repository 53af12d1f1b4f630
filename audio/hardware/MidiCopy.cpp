/*
 * Streams a file into the sequencer through one fixed buffer on the stack. Each piece is written
 * out completely before the next is read, which keeps the bytes in order, and the descriptor
 * owners close both ends on every return.
 */
#include "audio/hardware/MidiCopy.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>

#include "audio/hardware/FileDescriptor.h"

const char sequencerDevice[] = "/dev/sequencer";

namespace {

// Reads up to `size` bytes, retrying after interruptions; negative on failure, 0 at the end.
ssize_t ReadSome(int fd, unsigned char* buffer, std::size_t size) {
    for (;;) {
        ssize_t count = ::read(fd, buffer, size);
        // errno means something only after a negative count, so the count is tested first.
        if (count >= 0 || errno != EINTR) return count;
    }
}

// Writes all `size` bytes, going on after short writes and interruptions.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 makes no progress and would loop forever, so it counts as a failure.
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

void CopyMidiToSequencer(const std::string& file) {
    FileDescriptor source(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    // The file is opened first, so an unreadable one leaves the sequencer untouched.
    if (!source.IsOpen()) return;
    FileDescriptor sequencer(::open(sequencerDevice, O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!sequencer.IsOpen()) return;

    unsigned char buffer[midiCopyBufferSize];
    for (;;) {
        ssize_t count = ReadSome(source.Get(), buffer, sizeof buffer);
        if (count <= 0) return;
        if (!WriteAll(sequencer.Get(), buffer, static_cast<std::size_t>(count))) return;
    }
}
