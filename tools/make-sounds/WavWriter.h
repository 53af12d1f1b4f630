#pragma once
#include <string>
#include <vector>

// Collects PCM frames in memory and writes them as a canonical RIFF/WAVE file
// (one "fmt " chunk with format tag 1, then one "data" chunk).
class WavWriter {
public:
    // bitsPerSample 8 (unsigned, 128 is silence) or 16 (signed little-endian);
    // any other width, no channels or a zero rate throws std::invalid_argument.
    WavWriter(unsigned sampleRate, unsigned channels, unsigned bitsPerSample);

    // One frame per value, the same value on every channel; values are full scale
    // at +-1.0 and are clipped beyond it.
    void AppendMono(const std::vector<double>& samples);

    unsigned FrameCount() const;

    // Throws std::runtime_error naming the file when it cannot be written completely.
    void Save(const std::string& path) const;

private:
    void AppendSample(double value);
    std::vector<unsigned char> Header() const;

    unsigned sampleRate;
    unsigned channels;
    unsigned bitsPerSample;
    std::vector<unsigned char> data;
};
