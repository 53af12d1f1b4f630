#include "common/PcmWave.h"

#include <cstdint>

#include "common/WaveLayout.h"

namespace {

float Sample(std::string_view data, std::size_t index, int bits) {
    // 0 gives -1, 128 gives 0 and 255 gives about 0.992.
    if (bits == 8) return (static_cast<unsigned char>(data[index]) - eightBitSilence) / 128.0f;
    const auto low = static_cast<unsigned char>(data[2 * index]);
    const auto high = static_cast<unsigned char>(data[2 * index + 1]);
    // The cast restores the sign: bytes 0x00, 0x80 make 0x8000, which becomes -32768 and so -1
    // instead of +1.
    return static_cast<std::int16_t>(low | high << 8) / 32768.0f;
}

}  // namespace

std::optional<PcmWave> PcmWave::Decode(std::string_view bytes, std::string* error) {
    std::optional<WaveLayout> layout = WaveLayout::Parse(bytes, error);
    if (!layout) return std::nullopt;
    PcmWave wave;
    wave.channels = layout->channels;
    wave.rate = layout->rate;
    const std::size_t count = layout->SampleCount();
    AppendSamples(layout->data.substr(0, count * static_cast<std::size_t>(layout->bitsPerSample / 8)),
                  layout->bitsPerSample, wave.samples);
    return wave;
}

void PcmWave::AppendSamples(std::string_view data, int bitsPerSample, std::vector<float>& samples) {
    const std::size_t count = data.size() / static_cast<std::size_t>(bitsPerSample == 8 ? 1 : 2);
    samples.reserve(samples.size() + count);
    for (std::size_t i = 0; i < count; ++i) samples.push_back(Sample(data, i, bitsPerSample));
}

std::optional<PcmWave> PcmWave::Read(const std::string& path, std::string* error) {
    std::optional<std::string> bytes = WaveLayout::ReadFile(path, error);
    if (!bytes) return std::nullopt;
    return Decode(*bytes, error);
}
