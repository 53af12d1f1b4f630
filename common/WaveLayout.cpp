#include "common/WaveLayout.h"

#include <cstdint>
#include <fstream>

namespace {

// sox writes it for more than two channels; its samples are PCM as well.
constexpr std::uint16_t extensibleFormat = 0xFFFE;

// Starts at the highest byte and shifts down to the lowest: the bytes 0x22 0x56 give 0x5622, or
// 22050. The caller must ensure that `size` bytes exist at `at`, and at most 4 fit the result.
std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::optional<WaveLayout> Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return std::nullopt;
}

struct Chunk {
    std::string_view body;  // what the file holds of it
    bool cutShort = false;
    std::size_t named = 0;  // its size as its header names it
};

struct Chunks {
    std::optional<Chunk> format;
    std::optional<Chunk> data;
};

// The first format and data chunks, wherever they are; a chunk running past the end is the
// last one there is.
Chunks FindChunks(std::string_view bytes) {
    Chunks chunks;
    for (std::size_t at = WaveLayout::riffHeaderSize; at + WaveLayout::chunkHeaderSize <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const std::size_t size = LittleEndian(bytes, at + 4, 4);
        const std::size_t body = at + WaveLayout::chunkHeaderSize;
        const Chunk chunk{bytes.substr(body, size), size > bytes.size() - body, size};
        if (id == "fmt " && !chunks.format) chunks.format = chunk;
        if (id == "data" && !chunks.data) chunks.data = chunk;
        if (chunk.cutShort || (chunks.format && chunks.data)) break;
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    return chunks;
}

}  // namespace

std::size_t WaveLayout::SampleCount() const {
    const std::size_t frameBytes = static_cast<std::size_t>(bitsPerSample / 8) * static_cast<std::size_t>(channels);
    // Dividing first drops an incomplete last frame: 10 bytes of 16-bit stereo are 2 frames, so 4
    // samples.
    return frameBytes == 0 ? 0 : data.size() / frameBytes * static_cast<std::size_t>(channels);
}

std::optional<WaveLayout> WaveLayout::Parse(std::string_view bytes, std::string* error) {
    if (bytes.size() < riffHeaderSize || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return Fail(error, "not a RIFF WAVE file");
    const Chunks chunks = FindChunks(bytes);
    if (!chunks.format || chunks.format->body.size() < formatChunkSize) return Fail(error, "no format chunk");
    if (!chunks.data) return Fail(error, "no data chunk");
    const std::string_view format = chunks.format->body;
    const auto tag = static_cast<std::uint16_t>(LittleEndian(format, 0, 2));
    WaveLayout layout;
    layout.channels = static_cast<int>(LittleEndian(format, 2, 2));
    layout.rate = static_cast<int>(LittleEndian(format, 4, 4));
    layout.bitsPerSample = static_cast<int>(LittleEndian(format, 14, 2));
    if ((tag != pcmFormatTag && tag != extensibleFormat) || (layout.bitsPerSample != 8 && layout.bitsPerSample != 16))
        return Fail(error, "not 8- or 16-bit PCM");
    if (layout.channels <= 0 || layout.rate <= 0) return Fail(error, "no channels or no rate");
    if (layout.channels > maxChannels) return Fail(error, "more than 8 channels");
    layout.data = chunks.data->body;
    layout.cutShort = chunks.data->cutShort;
    layout.dataOffset = static_cast<std::size_t>(chunks.data->body.data() - bytes.data());
    layout.dataBytesNamed = chunks.data->named;
    return layout;
}

std::optional<std::string> WaveLayout::ReadFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    std::string bytes;
    char piece[65536];
    // The last, partial read fails but still reports its count, so the file's tail is appended
    // too.
    while (file.read(piece, sizeof piece) || file.gcount() > 0) {
        bytes.append(piece, static_cast<std::size_t>(file.gcount()));
        // Tested after every piece, so an oversized or endless input is given up at most one piece
        // past the limit.
        if (bytes.size() > static_cast<std::size_t>(maxFileBytes)) {
            if (error) *error = path + " is longer than 16 MiB";
            return std::nullopt;
        }
    }
    return bytes;
}
