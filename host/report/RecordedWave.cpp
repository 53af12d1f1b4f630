/*
 * Splits decoded PCM samples into one list per channel. Reading a file only loads its bytes and
 * passes them to the parser, which needs both the header layout and the decoded samples and gives
 * nothing when either fails.
 */
#include "host/report/RecordedWave.h"

#include "common/PcmWave.h"
#include "common/WaveLayout.h"

namespace {

// Outlives every call, so Channel can return a reference even for an index out of range.
const std::vector<double> noChannel;

}  // namespace

std::optional<RecordedWave> RecordedWave::Read(const std::string& path) {
    std::optional<std::string> bytes = WaveLayout::ReadFile(path);
    return bytes ? Parse(*bytes) : std::nullopt;
}

std::optional<RecordedWave> RecordedWave::Parse(const std::string& bytes) {
    // A recorder stopped early may leave a data size larger than what follows: the frames
    // there are are drawn.
    std::optional<WaveLayout> layout = WaveLayout::Parse(bytes);
    std::optional<PcmWave> pcm = PcmWave::Decode(bytes);
    if (!layout || !pcm) return std::nullopt;
    RecordedWave wave;
    wave.sampleRate = pcm->rate;
    wave.bitsPerSample = layout->bitsPerSample;
    wave.TakeSamples(*pcm);
    return wave;
}

void RecordedWave::TakeSamples(const PcmWave& pcm) {
    channels.assign(static_cast<std::size_t>(pcm.channels), {});
    const std::size_t frames = pcm.Frames();
    for (std::vector<double>& channel : channels) channel.reserve(frames);
    // Samples are interleaved: in stereo 0, 2, 4 go to channel 0 and 1, 3, 5 to channel 1.
    for (std::size_t at = 0; at < frames * channels.size(); ++at)
        channels[at % channels.size()].push_back(pcm.samples[at]);
}

const std::vector<double>& RecordedWave::Channel(std::size_t index) const {
    return index < channels.size() ? channels[index] : noChannel;
}
