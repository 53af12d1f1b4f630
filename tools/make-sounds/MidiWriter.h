#pragma once
#include <string>
#include <vector>

// Builds the single track of a format 0 standard MIDI file, event by event in
// time order; notes follow one another, so the melody it writes is monophonic.
class MidiWriter {
public:
    // ticksPerQuarter must lie in 1..32767 (the header's metrical division); otherwise std::invalid_argument.
    explicit MidiWriter(unsigned ticksPerQuarter);

    void SetTrackName(const std::string& name);
    void SetTempo(unsigned microsecondsPerQuarter);
    // Channel 0..15 and program 0..127; out-of-range values throw std::invalid_argument.
    void ProgramChange(unsigned channel, unsigned program);
    // Sounds key for ticks, then releases it; key and velocity 0..127 (velocity 1 at least).
    void Note(unsigned channel, unsigned key, unsigned velocity, unsigned ticks);
    // Lets ticks pass before the next event.
    void Rest(unsigned ticks);

    // Closes the track with its end-of-track event; throws std::runtime_error when the file cannot be written.
    void Save(const std::string& path) const;

private:
    void Event(const std::vector<unsigned char>& bytes);
    void Meta(unsigned char type, const std::vector<unsigned char>& payload);

    unsigned ticksPerQuarter;
    unsigned pendingTicks = 0;
    std::vector<unsigned char> track;
};
