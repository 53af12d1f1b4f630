#include "host/report/RecordedWave.h"

#include <fstream>
#include <iterator>

namespace {

constexpr unsigned pcmFormat = 1;
constexpr std::size_t chunkHeaderBytes = 8;
constexpr std::size_t riffHeaderBytes = 12;
// The component records one or two channels; a header naming thousands would make a chart
// line for each (a planted one once made 82 MB of SVG).
constexpr unsigned maxChannels = 8;

unsigned Little(const std::string& bytes, std::size_t at, std::size_t width) {
    unsigned value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

const std::vector<double> noChannel;

}  // namespace

std::optional<RecordedWave> RecordedWave::Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return Parse(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

std::optional<RecordedWave> RecordedWave::Parse(const std::string& bytes) {
    if (bytes.size() < riffHeaderBytes || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    RecordedWave wave;
    bool formatSeen = false;
    for (std::size_t at = riffHeaderBytes; at + chunkHeaderBytes <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        std::size_t size = Little(bytes, at + 4, 4);
        std::size_t body = at + chunkHeaderBytes;
        // A recorder stopped early may leave a data size larger than what follows.
        std::string chunk = bytes.substr(body, std::min(size, bytes.size() - body));
        if (id == "fmt ") formatSeen = wave.TakeFormat(chunk);
        if (id == "fmt " && !formatSeen) return std::nullopt;
        if (id == "data") {
            if (!formatSeen) return std::nullopt;
            wave.TakeSamples(chunk);
            return wave;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

bool RecordedWave::TakeFormat(const std::string& chunk) {
    if (chunk.size() < 16 || Little(chunk, 0, 2) != pcmFormat) return false;
    unsigned channelCount = Little(chunk, 2, 2);
    sampleRate = static_cast<int>(Little(chunk, 4, 4));
    bitsPerSample = static_cast<int>(Little(chunk, 14, 2));
    if (channelCount == 0 || channelCount > maxChannels || sampleRate <= 0 || (bitsPerSample != 8 && bitsPerSample != 16)) return false;
    channels.assign(channelCount, {});
    return true;
}

void RecordedWave::TakeSamples(const std::string& data) {
    std::size_t width = static_cast<std::size_t>(bitsPerSample / 8);
    std::size_t frameBytes = width * channels.size();
    std::size_t frames = data.size() / frameBytes;
    for (std::vector<double>& channel : channels) channel.reserve(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t c = 0; c < channels.size(); ++c) {
            std::size_t at = frame * frameBytes + c * width;
            double value = width == 1 ? (static_cast<unsigned char>(data[at]) - 128) / 128.0
                                      : static_cast<short>(Little(data, at, 2)) / 32768.0;
            channels[c].push_back(value);
        }
    }
}

const std::vector<double>& RecordedWave::Channel(std::size_t index) const {
    return index < channels.size() ? channels[index] : noChannel;
}
