/*
 * Turns the bytes of a WAV file into interleaved float samples with their channel count and rate.
 * The file is read whole, its chunks are located first, and the format fields are checked before a
 * sample is decoded. A refusal comes back as an empty optional, with the reason in the caller's
 * string if one was given.
 */
#include "tests/bench/station/WavReader.h"

#include <cstdint>
#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint16_t pcmFormat = 1;
constexpr std::uint16_t extensibleFormat = 0xFFFE;

std::uint32_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    // Runs from the highest byte down: 44 AC 00 00 gives 0x0000AC44, which is 44100.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::optional<ReferenceSignal> Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return std::nullopt;
}

struct Chunks {
    std::size_t fmt = 0, fmtSize = 0, data = 0, dataSize = 0;
};

Chunks FindChunks(const std::vector<unsigned char>& bytes) {
    Chunks chunks;
    // The first chunk follows the 12 bytes of RIFF, size and WAVE; each turn needs 8 bytes for an
    // id and a size.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
        const std::size_t size = LittleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        // Clamped to the bytes present, so a chunk cut short by the end of the file never leads to
        // a read past it.
        if (id == "fmt ") chunks.fmt = body, chunks.fmtSize = std::min(size, available);
        if (id == "data") chunks.data = body, chunks.dataSize = std::min(size, available);
        // Chunks are padded to even length: a body of 5 bytes at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return chunks;
}

}  // namespace

std::optional<ReferenceSignal> DecodeWav(const std::vector<unsigned char>& bytes, std::string* error) {
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return Fail(error, "not a RIFF WAVE file");
    const Chunks chunks = FindChunks(bytes);
    if (chunks.fmtSize < 16) return Fail(error, "no format chunk");
    // A found body starts at 20 or later, so 0 can only mean that there was none.
    if (chunks.data == 0) return Fail(error, "no data chunk");
    const auto format = static_cast<std::uint16_t>(LittleEndian(bytes, chunks.fmt, 2));
    const auto bits = static_cast<int>(LittleEndian(bytes, chunks.fmt + 14, 2));
    ReferenceSignal signal;
    signal.channels = static_cast<int>(LittleEndian(bytes, chunks.fmt + 2, 2));
    signal.rate = static_cast<int>(LittleEndian(bytes, chunks.fmt + 4, 4));
    if ((format != pcmFormat && format != extensibleFormat) || (bits != 8 && bits != 16))
        return Fail(error, "not 8- or 16-bit PCM");
    if (signal.channels <= 0 || signal.rate <= 0) return Fail(error, "no channels or no rate");
    const std::size_t sampleBytes = static_cast<std::size_t>(bits / 8);
    // Drops a partial last frame: 11 bytes of 16-bit stereo make 5 samples, rounded down to 4.
    const std::size_t count = chunks.dataSize / sampleBytes / signal.channels * signal.channels;
    signal.samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = chunks.data + i * sampleBytes;
        // 8-bit WAV samples are unsigned around 128: 0 becomes -1.0 and 128 becomes 0. The 16-bit
        // ones need the signed cast below, or 0xFFFF would read as 65535 and not -1.
        if (bits == 8) signal.samples.push_back((static_cast<int>(bytes[at]) - 128) / 128.0f);
        else signal.samples.push_back(static_cast<std::int16_t>(LittleEndian(bytes, at, 2)) / 32768.0f);
    }
    return signal;
}

std::optional<ReferenceSignal> ReadWavFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail(error, "cannot open " + path);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return DecodeWav(bytes, error);
}
