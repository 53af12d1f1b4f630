/*
 * Reads a WAV file's samples in pieces. Open parses the front of the file, works out how many
 * bytes of whole frames can be read and leaves the file at the first sample. Next reads on from
 * there, with `left` counting down what remains.
 */
#include "audio/hardware/alsa/WaveStream.h"

#include <algorithm>

#include "common/PcmWave.h"
#include "common/WaveLayout.h"

namespace {

// The part of a file before its samples is read whole, up to this: its format chunk and
// whatever lists a writer put in front of the data.
constexpr std::size_t headerBytes = 1 << 20;

}  // namespace

std::optional<WaveStream> WaveStream::Open(const std::string& path, std::string& error) {
    WaveStream stream;
    stream.file.open(path, std::ios::binary);
    if (!stream.file) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::string header(headerBytes, '\0');
    stream.file.read(header.data(), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<std::size_t>(stream.file.gcount()));
    std::optional<WaveLayout> layout = WaveLayout::Parse(header, &error);
    if (!layout) return std::nullopt;
    // A file shorter than the header buffer has set the fail bit by now, and seekg would fail
    // while it stands.
    stream.file.clear();
    stream.file.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(stream.file.tellg(), 0));
    const std::uint64_t there = size > layout->dataOffset ? size - layout->dataOffset : 0;
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(layout->channels) * (layout->bitsPerSample / 8);
    // With 16-bit stereo, 1000 bytes named but 998 there leave 249 frames of 4 bytes, so 996.
    stream.left = std::min<std::uint64_t>(layout->dataBytesNamed, there) / frameBytes * frameBytes;
    stream.channels = layout->channels;
    stream.rate = layout->rate;
    stream.bitsPerSample = layout->bitsPerSample;
    stream.file.seekg(static_cast<std::streamoff>(layout->dataOffset));
    if (!stream.file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return stream;
}

std::vector<float> WaveStream::Next(std::size_t frames) {
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * (bitsPerSample / 8);
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(left, frames * frameBytes)), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::uint64_t>(file.gcount());
    bytes.resize(static_cast<std::size_t>(got / frameBytes * frameBytes));
    // A short read sets the stream's fail bit, and a partial frame makes `got` differ from the
    // trimmed size. Either ends the stream, though the whole frames just read are still returned.
    left = got == bytes.size() && file ? left - got : 0;
    std::vector<float> samples;
    PcmWave::AppendSamples(bytes, bitsPerSample, samples);
    return samples;
}
