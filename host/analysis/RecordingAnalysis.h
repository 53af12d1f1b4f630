#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/analysis/ToneAnalysis.h"

// The analysis of one recording of a test tone: what the file is, and each channel's tone
// (ToneAnalysis), with the channels' balance for a stereo recording.
struct RecordingAnalysis {
    std::string file;
    int rate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    double seconds = 0;
    std::vector<ChannelAnalysis> channelAnalyses;
    // Left's level less right's in dB, when both have a tone.
    std::optional<double> balanceDb;

    // Reads and analyses an 8- or 16-bit PCM WAV file; `frequency` names the tone when given.
    // Raises std::runtime_error with the reader's reason when the file is no such file.
    static RecordingAnalysis OfFile(const std::string& path, std::optional<double> frequency);
    // The same for samples already read (interleaved, full scale -1 .. 1).
    static RecordingAnalysis OfSamples(const std::vector<float>& interleaved, int channels, int rate, int bitsPerSample,
                                       std::optional<double> frequency);

    // For a person: one block a channel, glitches with their times.
    std::string Text() const;
    // For a program: one JSON object, the figures that could not be had as null.
    std::string Json() const;
};
