/*
 * Encodes full-scale samples as PCM bytes in memory and writes them out as one WAV file.
 * AppendMono passes each value to AppendSample once per channel, which leaves the bytes
 * interleaved in data. Header takes its sizes from the length of data at that moment, so Save
 * builds it afresh on each call and leaves the collected samples as they were.
 */
#include "tools/make-sounds/WavWriter.h"

#include <cmath>
#include <algorithm>
#include <stdexcept>

#include "tools/make-sounds/ByteOrder.h"

WavWriter::WavWriter(unsigned sampleRate, unsigned channels, unsigned bitsPerSample)
    : sampleRate(sampleRate), channels(channels), bitsPerSample(bitsPerSample) {
    // AppendSample treats every width but 8 as 16, so other widths have to be stopped here;
    // FrameCount divides by the channel count, so zero channels must be too.
    if (bitsPerSample != 8 && bitsPerSample != 16) throw std::invalid_argument("only 8-bit and 16-bit PCM are written");
    if (channels == 0 || sampleRate == 0)
        throw std::invalid_argument("a WAV file needs at least one channel and a sample rate");
}

void WavWriter::AppendMono(const std::vector<double>& samples) {
    for (double value : samples)
        for (unsigned c = 0; c < channels; ++c) AppendSample(value);
}

unsigned WavWriter::FrameCount() const { return static_cast<unsigned>(data.size() / (channels * (bitsPerSample / 8))); }

void WavWriter::AppendSample(double value) {
    // A NaN becomes 1.0 here, because fmin returns its other argument.
    const double clipped = std::fmax(-1.0, std::fmin(1.0, value));
    if (bitsPerSample == 8) {
        // 8-bit PCM is unsigned around 128; +1.0 would round to 256, hence the clamp.
        const long level = std::lround(128.0 + clipped * 128.0);
        data.push_back(static_cast<unsigned char>(std::min(255L, std::max(0L, level))));
        return;
    }
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767, so -32768
    // is never produced.
    const long level = std::lround(clipped * 32767.0);
    // The mask keeps the low 16 bits, which are the two's complement form: -1 is stored as 0xFFFF.
    AppendLittleEndian(data, static_cast<unsigned long>(level) & 0xFFFFu, 2);
}

std::vector<unsigned char> WavWriter::Header() const {
    const unsigned blockAlign = channels * (bitsPerSample / 8);
    std::vector<unsigned char> header;
    AppendTag(header, "RIFF");
    // The 36 counts the bytes between this field and the samples: 4 for "WAVE", 24 for the "fmt "
    // chunk and 8 for the data chunk's tag and size.
    AppendLittleEndian(header, 36 + data.size(), 4);
    AppendTag(header, "WAVE");
    AppendTag(header, "fmt ");
    AppendLittleEndian(header, 16, 4);
    AppendLittleEndian(header, 1, 2);  // integer PCM
    AppendLittleEndian(header, channels, 2);
    AppendLittleEndian(header, sampleRate, 4);
    // Bytes per second: 44100 Hz in 16-bit stereo has 4 bytes per frame, giving 176400.
    AppendLittleEndian(header, static_cast<unsigned long>(sampleRate) * blockAlign, 4);
    AppendLittleEndian(header, blockAlign, 2);
    AppendLittleEndian(header, bitsPerSample, 2);
    AppendTag(header, "data");
    AppendLittleEndian(header, data.size(), 4);
    return header;
}

void WavWriter::Save(const std::string& path) const {
    std::vector<unsigned char> file = Header();
    file.insert(file.end(), data.begin(), data.end());
    // RIFF chunks are word aligned; an odd data chunk takes one pad byte after it.
    if (data.size() % 2 != 0) file.push_back(0);
    WriteWholeFile(path, file);
}
