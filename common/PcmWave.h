#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The 8-bit unsigned sample of silence, the zero every 8-bit sample counts from.
inline constexpr int eightBitSilence = 128;

// The samples of a PCM WAV file (8-bit unsigned or 16-bit signed, WaveLayout's bounds), as
// interleaved values in -1 .. 1 of full scale, with their channel count and rate: what a player
// sends to the card.
struct PcmWave {
    int channels = 1;
    int rate = 22050;
    std::vector<float> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // Nothing, with the reason in `error` (when given), when the file cannot be read or is no
    // such file. A data chunk cut short gives the whole frames there are.
    static std::optional<PcmWave> Read(const std::string& path, std::string* error = nullptr);
    static std::optional<PcmWave> Decode(std::string_view bytes, std::string* error = nullptr);
    // Appends the samples of `data`, 8-bit unsigned or 16-bit signed little-endian by
    // `bitsPerSample`, as values in -1 .. 1; a trailing part of a sample is left out.
    static void AppendSamples(std::string_view data, int bitsPerSample, std::vector<float>& samples);
};
