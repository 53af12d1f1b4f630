/*
 * Builds a single-track MIDI file in memory: events are encoded into one track buffer, and the
 * headers are added around it only on saving. Time is carried in pendingTicks, which rests and
 * note lengths add to and the next event writes as its delta time before zeroing it. Calls must
 * therefore come in playing order.
 */
#include "tools/make-sounds/MidiWriter.h"

#include <stdexcept>

#include "tools/make-sounds/ByteOrder.h"

namespace {

// Delta times are variable-length quantities: seven bits a byte, most significant
// first, every byte but the last with its top bit set.
void AppendVariableLength(std::vector<unsigned char>& out, unsigned long value) {
    if (value > 0x0FFFFFFFul) throw std::invalid_argument("MIDI delta time beyond 28 bits");
    unsigned char groups[4];
    int count = 0;
    // Takes the low seven bits first, so the groups are stored backwards and emitted from the end:
    // 480 splits into 0x60 and 0x03 and comes out as 0x83 0x60. Testing after the body gives zero
    // its one byte.
    do {
        groups[count++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(static_cast<unsigned char>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

void RequireRange(unsigned value, unsigned lowest, unsigned highest, const char* what) {
    if (value < lowest || value > highest) throw std::invalid_argument(std::string("MIDI ") + what + " out of range");
}

}  // namespace

MidiWriter::MidiWriter(unsigned ticksPerQuarter) : ticksPerQuarter(ticksPerQuarter) {
    // The top bit of the division would switch the header to SMPTE timing.
    RequireRange(ticksPerQuarter, 1, 0x7FFF, "division");
}

void MidiWriter::Event(const std::vector<unsigned char>& bytes) {
    AppendVariableLength(track, pendingTicks);
    pendingTicks = 0;
    track.insert(track.end(), bytes.begin(), bytes.end());
}

void MidiWriter::Meta(unsigned char type, const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> bytes{0xFF, type};
    AppendVariableLength(bytes, payload.size());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    Event(bytes);
}

void MidiWriter::SetTrackName(const std::string& name) {
    Meta(0x03, std::vector<unsigned char>(name.begin(), name.end()));
}

void MidiWriter::SetTempo(unsigned microsecondsPerQuarter) {
    RequireRange(microsecondsPerQuarter, 1, 0xFFFFFF, "tempo");
    std::vector<unsigned char> payload;
    AppendBigEndian(payload, microsecondsPerQuarter, 3);
    Meta(0x51, payload);
}

void MidiWriter::ProgramChange(unsigned channel, unsigned program) {
    RequireRange(channel, 0, 15, "channel");
    RequireRange(program, 0, 127, "program");
    Event({static_cast<unsigned char>(0xC0 | channel), static_cast<unsigned char>(program)});
}

void MidiWriter::Note(unsigned channel, unsigned key, unsigned velocity, unsigned ticks) {
    RequireRange(channel, 0, 15, "channel");
    RequireRange(key, 0, 127, "key");
    // Velocity 0 on a note-on means note-off, which would leave the note unheard.
    RequireRange(velocity, 1, 127, "velocity");
    const auto k = static_cast<unsigned char>(key);
    Event({static_cast<unsigned char>(0x90 | channel), k, static_cast<unsigned char>(velocity)});
    // The length becomes the delta time of the note-off, so each note ends before the next call's
    // event and chords cannot be formed.
    pendingTicks += ticks;
    Event({static_cast<unsigned char>(0x80 | channel), k, 0x40});
}

void MidiWriter::Rest(unsigned ticks) { pendingTicks += ticks; }

void MidiWriter::Save(const std::string& path) const {
    // Closing a copy leaves the track itself open, so more events may follow and be saved again.
    // Time still pending becomes the delta of the end-of-track event, which keeps a trailing rest.
    std::vector<unsigned char> body = track;
    AppendVariableLength(body, pendingTicks);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<unsigned char> file;
    AppendTag(file, "MThd");
    // Six bytes of header data follow: format, track count and division, two bytes each.
    AppendBigEndian(file, 6, 4);
    AppendBigEndian(file, 0, 2);  // format 0: one multi-channel track
    AppendBigEndian(file, 1, 2);
    AppendBigEndian(file, ticksPerQuarter, 2);
    AppendTag(file, "MTrk");
    AppendBigEndian(file, body.size(), 4);
    file.insert(file.end(), body.begin(), body.end());
    WriteWholeFile(path, file);
}
