#pragma once
#include <optional>
#include <string>
#include <vector>

struct PcmWave;

// The samples of a PCM WAV file (8-bit unsigned or 16-bit signed, 1 to 8 channels: the bounds
// of common/WaveLayout), each channel apart and scaled to -1 .. 1, with the rate its header names.
class RecordedWave {
public:
    // Nothing when the file cannot be read or is no PCM WAV file of those sample sizes.
    static std::optional<RecordedWave> Read(const std::string& path);
    // Nothing for bytes that are no such file.
    static std::optional<RecordedWave> Parse(const std::string& bytes);

    int SampleRate() const { return sampleRate; }
    int BitsPerSample() const { return bitsPerSample; }
    std::size_t ChannelCount() const { return channels.size(); }
    // Empty for a channel the file does not have.
    const std::vector<double>& Channel(std::size_t index) const;
    std::size_t FrameCount() const { return channels.empty() ? 0 : channels[0].size(); }

private:
    void TakeSamples(const PcmWave& pcm);

    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<std::vector<double>> channels;
};
