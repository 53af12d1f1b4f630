#include "audio/hardware/WaveFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint16_t pcmFormat = 1;
constexpr std::uint16_t bitsPerSample = 8;
constexpr std::size_t riffHeaderSize = 12;
constexpr std::size_t chunkHeaderSize = 8;
constexpr std::size_t formatChunkSize = 16;

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLittleEndian(const std::string& in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(in[at + i]);
    return value;
}

struct Chunk {
    std::size_t offset;  // of its content
    std::size_t size;
};

// The chunk named `id` among the RIFF body's chunks; nothing when it is missing or runs past
// the end of the text.
std::optional<Chunk> FindChunk(const std::string& bytes, const char* id) {
    std::size_t at = riffHeaderSize;
    while (at + chunkHeaderSize <= bytes.size()) {
        std::size_t size = GetLittleEndian(bytes, at + 4, 4);
        std::size_t content = at + chunkHeaderSize;
        if (size > bytes.size() - content) return std::nullopt;
        if (bytes.compare(at, 4, id) == 0) return Chunk{content, size};
        // Chunks are padded to an even size.
        at = content + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

WaveFile::WaveFile(int channels, int rate, std::vector<unsigned char> samples)
    : channels(channels), rate(rate), samples(std::move(samples)) {}

std::string WaveFile::Encode() const {
    std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size());
    std::uint32_t padding = dataSize & 1;
    std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * (bitsPerSample / 8);
    std::string out;
    out.reserve(riffHeaderSize + 2 * chunkHeaderSize + formatChunkSize + dataSize + padding);
    out += "RIFF";
    PutLittleEndian(out, 4 + chunkHeaderSize + formatChunkSize + chunkHeaderSize + dataSize + padding, 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, formatChunkSize, 4);
    PutLittleEndian(out, pcmFormat, 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(rate), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(rate) * blockAlign, 4);
    PutLittleEndian(out, blockAlign, 2);
    PutLittleEndian(out, bitsPerSample, 2);
    out += "data";
    PutLittleEndian(out, dataSize, 4);
    out.append(samples.begin(), samples.end());
    if (padding) out.push_back('\0');
    return out;
}

std::optional<WaveFile> WaveFile::Decode(const std::string& bytes) {
    if (bytes.size() < riffHeaderSize || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    std::optional<Chunk> format = FindChunk(bytes, "fmt ");
    std::optional<Chunk> data = FindChunk(bytes, "data");
    if (!format || !data || format->size < formatChunkSize) return std::nullopt;
    std::uint32_t tag = GetLittleEndian(bytes, format->offset, 2);
    int channels = static_cast<int>(GetLittleEndian(bytes, format->offset + 2, 2));
    int rate = static_cast<int>(GetLittleEndian(bytes, format->offset + 4, 4));
    std::uint32_t bits = GetLittleEndian(bytes, format->offset + 14, 2);
    if (tag != pcmFormat || bits != bitsPerSample || channels < 1) return std::nullopt;
    auto first = bytes.begin() + static_cast<std::ptrdiff_t>(data->offset);
    return WaveFile(channels, rate, std::vector<unsigned char>(first, first + static_cast<std::ptrdiff_t>(data->size)));
}

std::optional<WaveFile> WaveFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes);
}
