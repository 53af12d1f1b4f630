#pragma once
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "simulator/station/StationPaths.h"

// One recording in progress: renders the reference through fixed paths, frame after frame,
// in simulated time. The reference's first frame sounds `referenceStart` seconds after the
// recording's first frame: by default -`playbackLeadSeconds`, as a recorder started just after
// a player that sounds at once would hear it; a player that takes its time to start sounds
// later, and the recording hears silence until then.
class StationRecording {
public:
    // 20 ms: past the reference's fade-in.
    static constexpr double playbackLeadSeconds = 0.02;

    // `reference` null: nothing plays.
    StationRecording(const StationPaths& paths, std::shared_ptr<const ReferenceSignal> reference,
                     const RecordingFormat& format, unsigned int seed, double referenceStart = -playbackLeadSeconds);

    // Fills whole frames, up to `bytes` bytes; returns the bytes filled (0 when `bytes` holds
    // no whole frame). It never runs dry: past the reference's end it records silence.
    std::size_t Read(unsigned char* buffer, std::size_t bytes);

    const StationPaths& Paths() const { return paths; }
    const RecordingFormat& Format() const { return format; }
    std::size_t FramesRead() const { return framesRead; }
    // The level of each recorded channel so far in dB of full scale (RMS, mean removed);
    // -99 for silence.
    std::vector<double> ChannelLevels() const;
    // One line for a log: "input mic, 1 channel(s), 11025 frames, level -12.3 dB", with
    // ", monitor feedback" when the card monitors the input a loopback feeds.
    std::string Summary() const;

private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double Step(double x);
    };

    // 0 before the reference's first frame (a negative frame) and past its end.
    double ReferenceAt(std::ptrdiff_t frame, int channel) const;
    void OutputFrame(double out[2]);
    void RecordFrame(unsigned char* frame);
    void DesignTrebleFilters();

    StationPaths paths;
    std::shared_ptr<const ReferenceSignal> reference;
    RecordingFormat format;
    std::mt19937 noise;
    std::normal_distribution<double> gauss{0.0, 1.0};
    Biquad treble[2][2];
    // The frame of the reference that sounds now: negative while it has yet to start.
    std::ptrdiff_t playbackFrame = 0;
    std::size_t framesRead = 0;
    double sum[2] = {0, 0};
    double sumSquares[2] = {0, 0};
};
