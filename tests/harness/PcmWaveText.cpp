/*
 * Builds a WAV file in memory: the sizes are worked out first, then the 44 header bytes are joined
 * field by field, then the samples follow.
 */
#include "tests/harness/PcmWaveText.h"

namespace {

std::string LittleEndian(std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i) & 0xFF);
    return text;
}

}  // namespace

std::string PcmWaveText(int channels, int rate, int bits, const std::vector<std::int16_t>& samples) {
    // Bytes in one frame, all channels together: 2 channels of 16 bits give 4, which at a rate of
    // 48000 puts 192000 bytes a second into the header.
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(channels * bits / 8);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * static_cast<std::size_t>(bits / 8));
    // 36 is the 44 header bytes less the 8 of "RIFF" and its size field, which that size does not
    // count.
    std::string file = "RIFF" + LittleEndian(36 + dataBytes, 4) + "WAVE" + "fmt " + LittleEndian(16, 4) +
                       LittleEndian(1, 2) + LittleEndian(static_cast<std::uint32_t>(channels), 2) +
                       LittleEndian(static_cast<std::uint32_t>(rate), 4) +
                       LittleEndian(static_cast<std::uint32_t>(rate) * frameBytes, 4) + LittleEndian(frameBytes, 2) +
                       LittleEndian(static_cast<std::uint32_t>(bits), 2) + "data" + LittleEndian(dataBytes, 4);
    file.reserve(file.size() + dataBytes);
    for (std::int16_t sample : samples) file += LittleEndian(static_cast<std::uint16_t>(sample), bits / 8);
    return file;
}
