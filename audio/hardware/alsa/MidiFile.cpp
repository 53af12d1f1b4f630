/*
 * Turns the bytes of a MIDI file into one time-ordered list of events. Parse checks the header,
 * walks the chunks with one Reader and hands each track to ReadTrack as a Reader of its own. The
 * tracks append to the same list, which is sorted by tick at the end. Reading past a Reader's end
 * gives zero instead of failing, so a truncated event is padded with zeros.
 */
#include "audio/hardware/alsa/MidiFile.h"

#include <algorithm>

namespace {

class Reader {
public:
    Reader(const std::string& bytes, std::size_t begin, std::size_t end) : bytes(bytes), at(begin), end(end) {}
    bool AtEnd() const { return at >= end; }
    bool Has(std::size_t count) const { return end - at >= count; }
    unsigned char Byte() { return Has(1) ? static_cast<unsigned char>(bytes[at++]) : 0; }
    unsigned char Peek() const { return Has(1) ? static_cast<unsigned char>(bytes[at]) : 0; }
    std::uint32_t Number(int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | Byte();
        return value;
    }
    // A variable-length quantity: seven bits a byte, the high bit marking that more follow.
    std::uint32_t Quantity() {
        // Stops after four bytes (28 bits) even if the last one still asks for more. The bytes
        // 0x81 0x48 give 1 << 7 | 0x48 = 200.
        std::uint32_t value = 0;
        for (int i = 0; i < 4 && Has(1); ++i) {
            unsigned char byte = Byte();
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80)) break;
        }
        return value;
    }
    void Skip(std::size_t count) { at = std::min(end, at + count); }
    std::size_t Position() const { return at; }

private:
    const std::string& bytes;
    std::size_t at;
    std::size_t end;
};

// The low four bits hold the channel and are masked off: 0xC5 counts as 0xC0 and takes one byte,
// 0x93 takes two.
int DataBytes(unsigned char status) {
    unsigned char kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

void ReadTrack(Reader track, std::vector<MidiFile::Event>& events) {
    std::uint32_t tick = 0;
    unsigned char running = 0;
    while (!track.AtEnd()) {
        // Added for skipped events too, since each delta counts from the event before it, kept or
        // not.
        tick += track.Quantity();
        // A byte without the high bit is left unread as data, and the last channel status applies
        // again. Before there has been one, `running` is 0 and the check below ends the track.
        unsigned char status = track.Peek() & 0x80 ? track.Byte() : running;
        if (status == 0xFF) {
            unsigned char type = track.Byte();
            std::uint32_t length = track.Quantity();
            if (type == 0x2F) return;  // end of track
            if (type == 0x51 && length == 3)
                events.push_back({tick, {0xFF, 0x51, track.Byte(), track.Byte(), track.Byte()}});
            else
                track.Skip(length);
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            track.Skip(track.Quantity());
            continue;
        }
        if (!(status & 0x80)) return;  // data without a status: the track is damaged
        running = status;
        MidiFile::Event event{tick, {status}};
        for (int i = 0; i < DataBytes(status); ++i) event.bytes.push_back(track.Byte());
        events.push_back(std::move(event));
    }
}

}  // namespace

std::optional<MidiFile> MidiFile::Parse(const std::string& bytes) {
    Reader file(bytes, 0, bytes.size());
    if (!file.Has(14) || bytes.compare(0, 4, "MThd") != 0) return std::nullopt;
    file.Skip(4);
    std::uint32_t headerLength = file.Number(4);
    file.Number(2);  // format: 0 and 1 read alike, the tracks merged
    std::uint32_t tracks = file.Number(2);
    std::uint32_t division = file.Number(2);
    if (division & 0x8000 || division == 0) return std::nullopt;
    file.Skip(headerLength - 6);
    MidiFile midi;
    midi.ticksPerQuarter = static_cast<int>(division);
    for (std::uint32_t track = 0; track < tracks && file.Has(8); ++track) {
        bool isTrack = bytes.compare(file.Position(), 4, "MTrk") == 0;
        file.Skip(4);
        std::uint32_t length =
            std::min<std::uint32_t>(file.Number(4), static_cast<std::uint32_t>(bytes.size() - file.Position()));
        if (isTrack) ReadTrack(Reader(bytes, file.Position(), file.Position() + length), midi.events);
        file.Skip(length);
    }
    // Stable, so events at one tick keep their order: a tempo from an earlier track stays before a
    // later track's notes.
    std::stable_sort(midi.events.begin(), midi.events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    return midi;
}
