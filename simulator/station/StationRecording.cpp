#include "simulator/station/StationRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/PcmWave.h"
#include "simulator/station/LoopResponse.h"

namespace {

constexpr double pi = 3.14159265358979323846;
// Two sections of a 2nd-order low-pass at the corner (Butterworth Q), a 4th-order slope.
constexpr double butterworthQ = 0.70710678118654752;

long RoundClamped(double value, long low, long high) { return std::clamp(std::lround(value), low, high); }

}  // namespace

double StationRecording::Biquad::Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

StationRecording::StationRecording(const StationPaths& paths, std::shared_ptr<const ReferenceSignal> reference,
                                   const RecordingFormat& format, unsigned int seed, double referenceStart)
    : paths(paths), format(format), noise(seed) {
    this->format.channels = paths.channels;
    if (this->format.rate <= 0) this->format.rate = 22050;
    // Only a recording at the loop's own rate is filtered; any other keeps the shared reference
    // itself, which a bench that keeps time lengthens while the recording goes on.
    if (reference && this->format.rate == loopresponse::recordingRate)
        this->reference = std::make_shared<const ReferenceSignal>(loopresponse::Through(*reference, this->format.rate));
    else
        this->reference = reference;
    DesignTrebleFilters();
    const auto startFrame = static_cast<std::ptrdiff_t>(std::lround(referenceStart * this->format.rate));
    // A reference that began before the recording has run through the output already; one that
    // begins later leaves the output silent until then.
    playbackFrame = std::min<std::ptrdiff_t>(-startFrame, 0);
    double lead[2];
    while (playbackFrame < -startFrame) OutputFrame(lead);
}

void StationRecording::DesignTrebleFilters() {
    const double w0 = 2 * pi * StationPaths::trebleCornerHz / format.rate;
    // Below twice the corner the recording cannot hold the treble the fault takes away.
    if (!paths.trebleLoss || w0 >= pi) return;
    const double alpha = std::sin(w0) / (2 * butterworthQ);
    const double a0 = 1 + alpha;
    Biquad section;
    section.b0 = section.b2 = (1 - std::cos(w0)) / 2 / a0;
    section.b1 = (1 - std::cos(w0)) / a0;
    section.a1 = -2 * std::cos(w0) / a0;
    section.a2 = (1 - alpha) / a0;
    for (auto& channel : treble)
        for (Biquad& stage : channel) stage = section;
}

double StationRecording::ReferenceAt(std::ptrdiff_t frame, int channel) const {
    if (!reference || reference->channels <= 0 || reference->rate <= 0 || frame < 0) return 0;
    const double position = static_cast<double>(frame) * reference->rate / format.rate;
    const auto first = static_cast<std::size_t>(position);
    const std::size_t frames = reference->Frames();
    if (first >= frames) return 0;
    const int side = std::min(channel, reference->channels - 1);
    const double a = reference->samples[first * reference->channels + side];
    const double b = first + 1 < frames ? reference->samples[(first + 1) * reference->channels + side] : 0.0;
    return a + (b - a) * (position - static_cast<double>(first));
}

void StationRecording::OutputFrame(double out[2]) {
    for (int o = 0; o < 2; ++o) {
        double x = ReferenceAt(playbackFrame, o) * paths.outputGain[o];
        if (paths.distortion) x += StationPaths::distortionFactor * x * x;
        if (paths.trebleLoss) x = treble[o][1].Step(treble[o][0].Step(x));
        out[o] = x;
    }
    ++playbackFrame;
}

void StationRecording::RecordFrame(unsigned char* frame) {
    double out[2];
    OutputFrame(out);
    for (int c = 0; c < paths.channels; ++c) {
        const double hiss = gauss(noise) * paths.noiseSteps[c];
        double value = paths.silent[c] ? 0.0 : paths.route[c][0] * out[0] + paths.route[c][1] * out[1];
        if (format.encoding == RecordingFormat::Encoding::S16LE) {
            long sample = paths.silent[c] ? 0 : RoundClamped(value * 32768 + hiss * 256, -32768, 32767);
            frame[2 * c] = static_cast<unsigned char>(sample & 0xFF);
            frame[2 * c + 1] = static_cast<unsigned char>((sample >> 8) & 0xFF);
            value = sample / 32768.0;
        } else {
            long sample =
                paths.silent[c] ? eightBitSilence : RoundClamped(eightBitSilence + value * 128 + hiss, 0, 255);
            frame[c] = static_cast<unsigned char>(sample);
            value = (sample - eightBitSilence) / 128.0;
        }
        sum[c] += value;
        sumSquares[c] += value * value;
    }
}

std::size_t StationRecording::Read(unsigned char* buffer, std::size_t bytes) {
    const auto frameBytes = static_cast<std::size_t>(format.BytesPerFrame());
    const std::size_t frames = bytes / frameBytes;
    for (std::size_t frame = 0; frame < frames; ++frame) RecordFrame(buffer + frame * frameBytes);
    framesRead += frames;
    return frames * frameBytes;
}

std::vector<double> StationRecording::ChannelLevels() const {
    std::vector<double> levels;
    for (int c = 0; c < paths.channels; ++c) {
        const double n = static_cast<double>(framesRead);
        const double variance = framesRead ? sumSquares[c] / n - (sum[c] / n) * (sum[c] / n) : 0.0;
        levels.push_back(variance > 1e-10 ? 10 * std::log10(variance) : -99.0);
    }
    return levels;
}

std::string StationRecording::Summary() const {
    char text[160];
    std::snprintf(text, sizeof text, "input %s, %d channel(s), %zu frames, level", paths.source.c_str(), paths.channels,
                  framesRead);
    std::string summary = text;
    const char* names[] = {" L ", " R "};
    std::vector<double> levels = ChannelLevels();
    for (std::size_t c = 0; c < levels.size(); ++c) {
        std::snprintf(text, sizeof text, "%s%.1f dB", paths.channels == 1 ? " " : names[c], levels[c]);
        summary += text;
    }
    if (paths.monitorFeedback) summary += ", monitor feedback";
    return summary;
}
