// Writes the synthesised sound files the audio tests play: the loopback reference
// tones, the tones of the interactive play and volume tests and the MIDI melody.
// Usage: make-sounds OUTPUT-DIRECTORY
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/make-sounds/MidiWriter.h"
#include "tools/make-sounds/ToneSynthesis.h"
#include "tools/make-sounds/WavWriter.h"

namespace {

// The measurements take every recording as 22050 frames a second of unsigned
// 8-bit samples, so the reference tones are written in exactly that format.
constexpr unsigned kReferenceRate = 22050;
constexpr unsigned kReferenceBits = 8;
// Stereo with the same tone on both sides: the crosstalk test opens one output
// side at a time and needs the tone on whichever side is open, whatever the player
// does with a mono file.
constexpr unsigned kReferenceChannels = 2;
// The longest recording made after a reference tone starts is one second; twice
// that leaves room for the player's start-up and the recorder's latency.
constexpr double kReferenceSeconds = 2.0;
// 64 of 128 steps: well clear of clipping after a loopback's gain, and far above
// the 8-bit noise floor (about 111 dB in a half-second measurement).
constexpr double kReferenceAmplitude = 0.5;
// 5 ms: long enough to avoid a click, short enough to leave the tone steady.
constexpr unsigned kReferenceRampFrames = kReferenceRate / 200;

constexpr unsigned kPlayRate = 22050;

struct ReferenceTone {
    const char* file;
    double frequency;
};

const ReferenceTone kReferenceTones[] = {
    {"500M208L.WAV", 500}, {"1KM208L.WAV", 1000},   {"2K5M208L.WAV", 2500},
    {"5KM208L.WAV", 5000}, {"10KM208L.WAV", 10000}, {"940M208L.WAV", 940},
};

std::string PathIn(const std::string& directory, const char* file) {
    return (std::filesystem::path(directory) / file).string();
}

void WriteReferenceTones(const std::string& directory) {
    for (const ReferenceTone& tone : kReferenceTones) {
        Signal signal = Sine(tone.frequency, kReferenceSeconds, kReferenceAmplitude, kReferenceRate);
        ApplyRamps(signal, kReferenceRampFrames);
        WavWriter wav(kReferenceRate, kReferenceChannels, kReferenceBits);
        wav.AppendMono(signal);
        wav.Save(PathIn(directory, tone.file));
    }
}

void SaveStereo16(const Signal& signal, const std::string& path) {
    WavWriter wav(kPlayRate, 2, 16);
    wav.AppendMono(signal);
    wav.Save(path);
}

// The wave play test's sound: a rising C major arpeggio of chimes, then a sweep
// across the range a speaker should reproduce.
void WritePlayTones(const std::string& directory) {
    Signal signal;
    for (double pitch : {523.25, 659.26, 783.99, 1046.50}) Append(signal, Chime(pitch, 0.45, 0.5, kPlayRate));
    Append(signal, Silence(0.25, kPlayRate));
    Signal sweep = Sweep(250.0, 4000.0, 2.5, 0.35, kPlayRate);
    ApplyRamps(sweep, kPlayRate / 20);
    Append(signal, sweep);
    Append(signal, Silence(0.2, kPlayRate));
    SaveStereo16(signal, PathIn(directory, "tones.wav"));
}

// The volume tests play this once for each of four rising levels, so it is short
// and steady: the operator judges the loudness, not the tune.
void WriteVolumeTone(const std::string& directory) {
    Signal signal = Sine(523.25, 1.0, 0.4, kPlayRate);
    ApplyRamps(signal, kPlayRate / 30);
    SaveStereo16(signal, PathIn(directory, "tone.wav"));
}

void WriteMelody(const std::string& directory) {
    constexpr unsigned kQuarter = 480;
    constexpr unsigned kChannel = 0;
    // Five bars of four beats in C major: key (MIDI note number, 72 is C5) and length in beats.
    static const unsigned kTune[][2] = {
        {72, 1}, {76, 1}, {79, 1}, {76, 1}, {77, 1}, {81, 1}, {79, 2}, {76, 1}, {79, 1},
        {84, 1}, {79, 1}, {81, 1}, {77, 1}, {74, 2}, {76, 1}, {74, 1}, {72, 2},
    };
    MidiWriter midi(kQuarter);
    midi.SetTrackName("Zordiag");
    midi.SetTempo(500000);  // 120 beats a minute
    midi.ProgramChange(kChannel, 0);
    for (const auto& note : kTune) {
        // Each note is released a little early so that repeated pitches stay distinct.
        const unsigned length = note[1] * kQuarter;
        midi.Note(kChannel, note[0], 96, length - kQuarter / 8);
        midi.Rest(kQuarter / 8);
    }
    midi.Save(PathIn(directory, "Zordiag.mid"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
        return 2;
    }
    try {
        const std::string directory = argv[1];
        std::filesystem::create_directories(directory);
        WriteReferenceTones(directory);
        WritePlayTones(directory);
        WriteVolumeTone(directory);
        WriteMelody(directory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-sounds: %s\n", error.what());
        return 1;
    }
    return 0;
}
