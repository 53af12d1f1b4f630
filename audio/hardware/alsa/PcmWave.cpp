/*
 * Decodes a WAV file held in memory into float samples. Read loads the whole file and passes it to
 * Decode, which walks the RIFF chunks: a format chunk is remembered, the first data chunk is
 * converted with it and ends the walk, others are stepped over. The format chunk must therefore
 * come before the data.
 */
#include "audio/hardware/alsa/PcmWave.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint16_t pcmFormatTag = 1;
constexpr std::size_t riffHeaderSize = 12;
constexpr std::size_t chunkHeaderSize = 8;
constexpr std::size_t formatChunkSize = 16;

std::uint32_t Word32(const std::string& bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // Little-endian: 22 56 00 00 is 0x5622, or 22050. The top byte is widened before its shift, as
    // it could reach the sign bit of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Word16(const std::string& bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

struct Format {
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

std::vector<float> Samples(const std::string& bytes, std::size_t at, std::size_t length, int bits) {
    std::vector<float> samples;
    if (bits == 8) {
        samples.reserve(length);
        for (std::size_t i = 0; i < length; ++i)
            samples.push_back((static_cast<unsigned char>(bytes[at + i]) - 128) / 128.0f);
        return samples;
    }
    samples.reserve(length / 2);
    // An odd last byte is no whole sample and is left out.
    for (std::size_t i = 0; i + 1 < length; i += 2)
        samples.push_back(static_cast<std::int16_t>(Word16(bytes, at + i)) / 32768.0f);
    return samples;
}

}  // namespace

std::optional<PcmWave> PcmWave::Decode(const std::string& bytes) {
    if (bytes.size() < riffHeaderSize || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    Format format;
    for (std::size_t at = riffHeaderSize; at + chunkHeaderSize <= bytes.size();) {
        std::uint32_t size = Word32(bytes, at + 4);
        std::size_t body = at + chunkHeaderSize;
        // The loop condition keeps `body` within the file, so the subtraction cannot wrap; a chunk
        // claiming more than is left makes the file refused.
        if (size > bytes.size() - body) return std::nullopt;
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= formatChunkSize) {
            if (Word16(bytes, body) != pcmFormatTag) return std::nullopt;
            format = {Word16(bytes, body + 2), static_cast<int>(Word32(bytes, body + 4)), Word16(bytes, body + 14)};
        } else if (bytes.compare(at, 4, "data") == 0) {
            // Format starts as zeros, so data without an earlier format chunk fails here.
            if (format.channels < 1 || format.rate < 1 || (format.bits != 8 && format.bits != 16)) return std::nullopt;
            PcmWave wave;
            wave.channels = format.channels;
            wave.rate = format.rate;
            wave.samples = Samples(bytes, body, size, format.bits);
            return wave;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

std::optional<PcmWave> PcmWave::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes);
}
