/*
 * Stands in for the sound card's recording source and builds the sample bytes that tests feed
 * through it. While it exists it is registered with SoundCard; Script sets the recordings, Record
 * picks the next one and Fill hands out its bytes. Fill succeeds only after a Record, and only for
 * the file named last. The free functions make tones and pulses as unsigned 8-bit samples around
 * 128.
 */
#include "tests/audio/tests/loopback/SynthesizedRecorder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "audio/hardware/SoundCard.h"
#include "common/VokError.h"

namespace {

constexpr double sampleRate = 22050.0;
constexpr int silence = 128;

// Rounds first and then limits, so 300 becomes 255 and -5 becomes 0 instead of wrapping.
unsigned char Clipped(double value) { return static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

SynthesizedRecorder::SynthesizedRecorder() { SoundCard::SetRecordingSource(this); }

SynthesizedRecorder::~SynthesizedRecorder() { SoundCard::SetRecordingSource(nullptr); }

void SynthesizedRecorder::Script(std::vector<std::vector<unsigned char>> recordings) {
    script = std::move(recordings);
    next = 0;
}

void SynthesizedRecorder::Record(const std::string& file, int milliseconds, bool stereo) {
    // Noted before the check below, so a request that throws is still listed.
    requests.push_back({file, milliseconds, stereo});
    if (script.empty()) throw VokError("Nothing scripted to record", file, "");
    // The last recording repeats when the script runs out: with two scripted, the third call gets
    // the second again.
    current = script[std::min(next, script.size() - 1)];
    ++next;
    recordedFile = file;
    recorded = true;
}

// Hands out a pointer into the current recording, which stays owned here and is overwritten by the
// next Record.
bool SynthesizedRecorder::Fill(unsigned char** data, unsigned int* size, const std::string& file) {
    if (fetchFails || !recorded || file != recordedFile) return false;
    *data = current.data();
    *size = static_cast<unsigned int>(current.size());
    return true;
}

std::vector<unsigned char> SynthesizeRecording(unsigned int frames,
                                               const std::vector<std::vector<SynthesizedTone>>& channels) {
    std::vector<unsigned char> samples;
    samples.reserve(frames * channels.size());
    for (unsigned int frame = 0; frame < frames; ++frame) {
        // One sample per channel in each frame, so stereo comes out interleaved.
        for (const std::vector<SynthesizedTone>& tones : channels) {
            double value = silence;
            for (const SynthesizedTone& tone : tones)
                value += tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * frame / sampleRate);
            samples.push_back(Clipped(value));
        }
    }
    return samples;
}

// For 1000 Hz the gcd with 22050 is 50, so pulses stand 441 frames apart, exactly 20 periods.
std::vector<unsigned char> AlignedPulses(unsigned int frequency, const std::vector<int>& steps) {
    // Frames at which a whole number of tone periods have passed.
    unsigned int spacing =
        static_cast<unsigned int>(sampleRate) / std::gcd(static_cast<unsigned int>(sampleRate), frequency);
    std::vector<unsigned char> samples(spacing * std::max<std::size_t>(steps.size(), 1), silence);
    for (std::size_t k = 0; k < steps.size(); ++k) samples[k * spacing] = Clipped(silence + steps[k]);
    return samples;
}
