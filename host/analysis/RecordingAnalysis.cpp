/*
 * Measures a recorded test tone channel by channel and writes the result as text or JSON. OfFile
 * decodes a WAV file and passes its samples to OfSamples, which separates the channels, runs
 * AnalyseTone on each and compares the levels of a stereo pair. Text and Json read the finished
 * fields and compute nothing but the upper band edge, so they can be called in either order. A
 * channel without a tone keeps its place in both reports, with its figures left out of the text
 * and null in the JSON.
 */
#include "host/analysis/RecordingAnalysis.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "common/PcmWave.h"
#include "common/WaveLayout.h"
#include "host/report/JsonText.h"

namespace {

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(decimals);
    text << value;
    return text.str();
}

// JSON has no way to write infinity or NaN, so such a value becomes null just as an absent one
// does.
std::string JsonNumber(std::optional<double> value, int decimals) {
    return value && std::isfinite(*value) ? Fixed(*value, decimals) : "null";
}

// The plain "channel" doubles as a marker: ChannelLabel recognises it and adds the number, so the
// two must change together.
const char* ChannelName(std::size_t index, std::size_t count) {
    if (count == 2) return index == 0 ? "left" : "right";
    return count == 1 ? "mono" : "channel";
}

// Numbers count from 1: index 2 of 6 gives "channel 3", while index 1 of 2 gives "right".
std::string ChannelLabel(std::size_t index, std::size_t count) {
    std::string name = ChannelName(index, count);
    return name == "channel" ? name + " " + std::to_string(index + 1) : name;
}

// Durations are held in seconds and shown in milliseconds, so 0.0015 reads "1.5 ms".
std::string GlitchText(const Glitch& glitch) {
    return std::string(GlitchKindName(glitch.kind)) + " at " + Fixed(glitch.seconds, 4) + " s (" +
           Fixed(glitch.duration * 1000, 1) + " ms)";
}

std::string ChannelText(const ChannelAnalysis& analysis) {
    // Without a tone the level is that of the sine AnalyseTone fitted and rejected, or the default
    // -200 when it returned before fitting one.
    if (!analysis.toneFound) return "  no signal (level " + Fixed(analysis.levelDbfs, 2) + " dBFS)\n";
    std::string text = "  tone " + Fixed(analysis.frequency, 2) + " Hz at " + Fixed(analysis.levelDbfs, 2) + " dBFS\n";
    // AnalyseTone sets thdnDb and thdnPercent together, so testing the first is enough to read
    // both.
    if (analysis.thdnDb)
        text += "  THD+N " + Fixed(*analysis.thdnDb, 2) + " dB (" + Fixed(*analysis.thdnPercent, 3) + " %)\n";
    // The noise floor is a plain number without an absent state; it is set along with snrDb, whose
    // presence vouches for it here.
    if (analysis.snrDb)
        text +=
            "  SNR " + Fixed(*analysis.snrDb, 2) + " dB, noise floor " + Fixed(analysis.noiseFloorDbfs, 2) + " dBFS\n";
    if (analysis.glitches.empty()) return text + "  no glitches\n";
    for (const Glitch& glitch : analysis.glitches) text += "  " + GlitchText(glitch) + "\n";
    return text;
}

std::string ChannelJson(const ChannelAnalysis& analysis, const std::string& name) {
    std::string json =
        "{\"channel\": " + JsonString(name) + ", \"toneFound\": " + (analysis.toneFound ? "true" : "false");
    // The frequency is a plain double, so toneFound decides whether it counts; otherwise a default
    // 0, or the frequency of a rejected fit, would look like a measurement. The noise floor below
    // is treated the same way, but the level is written even without a tone.
    json += ", \"frequencyHz\": " +
            JsonNumber(analysis.toneFound ? std::optional<double>(analysis.frequency) : std::nullopt, 3);
    json += ", \"levelDbfs\": " + JsonNumber(analysis.levelDbfs, 3);
    json +=
        ", \"thdnDb\": " + JsonNumber(analysis.thdnDb, 3) + ", \"thdnPercent\": " + JsonNumber(analysis.thdnPercent, 4);
    json += ", \"snrDb\": " + JsonNumber(analysis.snrDb, 3);
    json += ", \"noiseFloorDbfs\": " +
            JsonNumber(analysis.toneFound ? std::optional<double>(analysis.noiseFloorDbfs) : std::nullopt, 3);
    json += ", \"glitches\": [";
    for (std::size_t i = 0; i < analysis.glitches.size(); ++i) {
        const Glitch& glitch = analysis.glitches[i];
        json += std::string(i ? ", " : "") + "{\"kind\": " + JsonString(GlitchKindName(glitch.kind)) +
                ", \"seconds\": " + Fixed(glitch.seconds, 4) + ", \"durationSeconds\": " + Fixed(glitch.duration, 4) +
                "}";
    }
    return json + "]}";
}

}  // namespace

RecordingAnalysis RecordingAnalysis::OfFile(const std::string& path, std::optional<double> frequency) {
    std::string error;
    // Each step runs only when the one before it gave a value. A decoded wave therefore implies a
    // parsed layout, which is why testing `wave` alone allows `layout` to be read below.
    std::optional<std::string> bytes = WaveLayout::ReadFile(path, &error);
    std::optional<WaveLayout> layout = bytes ? WaveLayout::Parse(*bytes, &error) : std::nullopt;
    std::optional<PcmWave> wave = layout ? PcmWave::Decode(*bytes, &error) : std::nullopt;
    if (!wave) throw std::runtime_error(path + " is not a readable 8- or 16-bit PCM WAV file: " + error);
    RecordingAnalysis analysis = OfSamples(wave->samples, wave->channels, wave->rate, layout->bitsPerSample, frequency);
    // OfSamples knows no path and leaves `file` empty, so it is filled in here.
    analysis.file = path;
    return analysis;
}

RecordingAnalysis RecordingAnalysis::OfSamples(const std::vector<float>& interleaved, int channels, int rate,
                                               int bitsPerSample, std::optional<double> frequency) {
    RecordingAnalysis analysis;
    analysis.rate = rate;
    analysis.channels = channels;
    analysis.bitsPerSample = bitsPerSample;
    // Both values are divisors below. The early result carries the format as given, with 0 seconds
    // and no channels.
    if (channels <= 0 || rate <= 0) return analysis;
    // Whole-number division drops an incomplete last frame: 7 samples in 2 channels make 3 frames,
    // and the seventh sample is ignored.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    analysis.seconds = static_cast<double>(frames) / rate;
    for (int channel = 0; channel < channels; ++channel) {
        std::vector<double> samples(frames);
        // Picks every channels-th sample, starting at the channel's own index: in stereo, the
        // right channel's frame 2 is at 2 * 2 + 1 = 5.
        for (std::size_t frame = 0; frame < frames; ++frame)
            samples[frame] =
                interleaved[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
        analysis.channelAnalyses.push_back(AnalyseTone(samples, rate, frequency));
    }
    // A difference of levels in dB is a ratio, so -3 dBFS left and -5 dBFS right give +2 dB. Both
    // sides need a tone, as the level of a rejected fit would make the balance meaningless.
    if (channels == 2 && analysis.channelAnalyses[0].toneFound && analysis.channelAnalyses[1].toneFound)
        analysis.balanceDb = analysis.channelAnalyses[0].levelDbfs - analysis.channelAnalyses[1].levelDbfs;
    return analysis;
}

std::string RecordingAnalysis::Text() const {
    std::string text = file + ": " + std::to_string(channels) + " channel(s), " + std::to_string(bitsPerSample) +
                       "-bit, " + std::to_string(rate) + " Hz, " + Fixed(seconds, 3) + " s\n";
    // The upper edge repeats the limit BandPower applies in ToneAnalysis.cpp, here and in Json, so
    // a change there has to be made in both: 44100 Hz gives 20000, 8000 Hz gives 4000.
    text += "levels in dBFS: a full-scale sine is 0 dBFS (AES17); THD+N and noise within 20 Hz to " +
            Fixed(std::min(20000.0, rate / 2.0), 0) + " Hz\n";
    for (std::size_t i = 0; i < channelAnalyses.size(); ++i)
        text += ChannelLabel(i, channelAnalyses.size()) + ":\n" + ChannelText(channelAnalyses[i]);
    if (balanceDb) text += "balance (left - right): " + Fixed(*balanceDb, 2) + " dB\n";
    return text;
}

std::string RecordingAnalysis::Json() const {
    std::string json = "{\"file\": " + JsonString(file) + ", \"rateHz\": " + std::to_string(rate) +
                       ", \"channels\": " + std::to_string(channels) +
                       ", \"bitsPerSample\": " + std::to_string(bitsPerSample) + ", \"seconds\": " + Fixed(seconds, 4) +
                       ", \"levelConvention\": \"AES17 (a full-scale sine is 0 dBFS)\"" + ", \"bandHz\": [20, " +
                       Fixed(std::min(20000.0, rate / 2.0), 0) + "]" + ", \"channelResults\": [";
    for (std::size_t i = 0; i < channelAnalyses.size(); ++i)
        json += std::string(i ? ", " : "") + ChannelJson(channelAnalyses[i], ChannelLabel(i, channelAnalyses.size()));
    // The balance is null for anything but a stereo recording with a tone on both sides.
    return json + "], \"balanceDb\": " + JsonNumber(balanceDb, 3) + "}\n";
}
