#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The events of a standard MIDI file (format 0 or 1), merged into one list in time order.
struct MidiFile {
    struct Event {
        std::uint32_t tick = 0;
        std::vector<unsigned char> bytes;  // a channel message, or the meta tempo (0xFF 0x51 ..)
    };
    int ticksPerQuarter = 96;
    std::vector<Event> events;

    std::uint32_t LastTick() const { return events.empty() ? 0 : events.back().tick; }
    // Nothing for text that is not a MIDI file or uses time-code (SMPTE) timing.
    static std::optional<MidiFile> Parse(const std::string& bytes);
};
