#pragma once
#include <optional>
#include <string>
#include <vector>

// The samples of a PCM WAV file (8-bit unsigned or 16-bit signed), as interleaved values in
// -1 .. 1 of full scale, with their channel count and rate.
struct PcmWave {
    int channels = 1;
    int rate = 22050;
    std::vector<float> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // Nothing when the file cannot be read or is no 8- or 16-bit PCM WAV file.
    static std::optional<PcmWave> Read(const std::string& path);
    static std::optional<PcmWave> Decode(const std::string& bytes);
};
