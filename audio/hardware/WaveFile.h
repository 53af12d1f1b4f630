#pragma once
#include <optional>
#include <string>
#include <vector>

// An 8-bit unsigned PCM WAV file (RIFF "WAVE", format tag 1): the sample bytes as recorded,
// interleaved left then right for two channels, with their channel count and rate.
class WaveFile {
public:
    WaveFile(int channels, int rate, std::vector<unsigned char> samples);

    int Channels() const { return channels; }
    int Rate() const { return rate; }
    const std::vector<unsigned char>& Samples() const { return samples; }

    // The whole file: the 44-byte header, then the samples (and a pad byte for an odd count).
    std::string Encode() const;
    // Reads an 8-bit PCM file (common/WaveLayout); nothing for text that is not one (another
    // format, too short, too many channels, a data chunk longer than the text).
    static std::optional<WaveFile> Decode(const std::string& bytes);
    // Decode of a file's whole content; nothing when it cannot be read or is not one.
    static std::optional<WaveFile> Read(const std::string& path);

private:
    int channels;
    int rate;
    std::vector<unsigned char> samples;
};
