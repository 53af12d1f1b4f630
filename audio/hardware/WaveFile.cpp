/*
 * Converts between 8-bit PCM samples in memory and the bytes of a WAV file. Encode builds the
 * header and data by hand, while Read loads a file and passes it to Decode, which relies on
 * WaveLayout for the parsing.
 */
#include "audio/hardware/WaveFile.h"

#include <cstdint>

#include "common/WaveLayout.h"

namespace {

constexpr std::uint16_t bitsPerSample = 8;
constexpr std::size_t riffHeaderSize = WaveLayout::riffHeaderSize;
constexpr std::size_t chunkHeaderSize = WaveLayout::chunkHeaderSize;
constexpr std::size_t formatChunkSize = WaveLayout::formatChunkSize;

// Lowest byte first, whatever the host's byte order: 22050 (0x5622) in 4 bytes gives 22 56 00 00.
// `bytes` must not exceed 4, the width of `value`.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

WaveFile::WaveFile(int channels, int rate, std::vector<unsigned char> samples)
    : channels(channels), rate(rate), samples(std::move(samples)) {}

std::string WaveFile::Encode() const {
    std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size());
    std::uint32_t padding = dataSize & 1;
    // Bytes per frame: 2 for stereo, so 22050 frames per second give a byte rate of 44100.
    std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * (bitsPerSample / 8);
    std::string out;
    out.reserve(riffHeaderSize + 2 * chunkHeaderSize + formatChunkSize + dataSize + padding);
    out += "RIFF";
    // Counts what follows this field, pad byte included: 3 samples give 4 + 8 + 16 + 8 + 3 + 1 =
    // 40, in a file of 48 bytes.
    PutLittleEndian(out, 4 + chunkHeaderSize + formatChunkSize + chunkHeaderSize + dataSize + padding, 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, formatChunkSize, 4);
    PutLittleEndian(out, WaveLayout::pcmFormatTag, 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(rate), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(rate) * blockAlign, 4);
    PutLittleEndian(out, blockAlign, 2);
    PutLittleEndian(out, bitsPerSample, 2);
    out += "data";
    // The pad byte is left out here, so a reader gets back the exact sample count.
    PutLittleEndian(out, dataSize, 4);
    out.append(samples.begin(), samples.end());
    if (padding) out.push_back('\0');
    return out;
}

std::optional<WaveFile> WaveFile::Decode(const std::string& bytes) {
    std::optional<WaveLayout> layout = WaveLayout::Parse(bytes);
    // A recording cut short is no recording of the length asked for.
    if (!layout || layout->bitsPerSample != bitsPerSample || layout->cutShort) return std::nullopt;
    return WaveFile(layout->channels, layout->rate,
                    std::vector<unsigned char>(layout->data.begin(), layout->data.end()));
}

// An unreadable file and an unsuitable one give the same empty result.
std::optional<WaveFile> WaveFile::Read(const std::string& path) {
    std::optional<std::string> bytes = WaveLayout::ReadFile(path);
    return bytes ? Decode(*bytes) : std::nullopt;
}
