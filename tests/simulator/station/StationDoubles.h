#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulator/station/StationInputs.h"

// The mixer and the relay register as plain values, for the station on its own.
struct MixerValues : MixerState {
    int levels[25] = {};
    unsigned int sources = 0;

    int Level(int channel) const override { return channel >= 0 && channel < 25 ? levels[channel] : 0; }
    unsigned int RecordingSources() const override { return sources; }
    void Set(int channel, int left, int right) { levels[channel] = right << 8 | left; }
    void Set(int channel, int percent) { Set(channel, percent, percent); }
    void Select(int channel) { sources = 1u << channel; }
};

struct RelayValue : RelayState {
    std::uint8_t word = 0;
    std::uint8_t RelayWord() const override { return word; }
};

// A steady stereo tone as the reference files hold it: amplitude 0.5 of full scale, two
// seconds at 22050 frames a second; `sides` picks the channels that carry it.
inline std::shared_ptr<ReferenceSignal> Tone(double frequency, double amplitude = 0.5, bool left = true,
                                             bool right = true) {
    auto signal = std::make_shared<ReferenceSignal>();
    signal->channels = 2;
    signal->rate = 22050;
    for (int n = 0; n < 2 * 22050; ++n) {
        float value = static_cast<float>(amplitude * std::sin(2 * 3.14159265358979323846 * frequency * n / 22050));
        signal->samples.push_back(left ? value : 0.0f);
        signal->samples.push_back(right ? value : 0.0f);
    }
    return signal;
}

// The tone level of one channel of an 8-bit recording as the loopback tests measure it: a
// single-frequency transform without a window, 10 log10 of its power (-99 below 0.0001).
inline double ToneLevel(const std::vector<unsigned char>& bytes, int stride, int first, double frequency) {
    const double delta = 2 * 3.14159265358979323846 / (22050.0 / frequency);
    long double c = 0, s = 0;
    for (std::size_t i = static_cast<std::size_t>(first); i < bytes.size(); i += static_cast<std::size_t>(stride)) {
        const double x = static_cast<int>(bytes[i]) - 128;
        const double phase = static_cast<double>(i / static_cast<std::size_t>(stride)) * delta;
        c += x * std::cos(phase);
        s += x * std::sin(phase);
    }
    const long double power = c * c + s * s;
    return power < 0.0001L ? -99.0 : static_cast<double>(10 * std::log10(power));
}

// The broadband noise energy of a recording as the microphone noise test measures it.
inline double NoiseLevel(const std::vector<unsigned char>& bytes) {
    double mean = 0;
    for (unsigned char byte : bytes) mean += byte - 128;
    mean /= bytes.empty() ? 1 : static_cast<double>(bytes.size());
    double energy = 0;
    for (unsigned char byte : bytes) energy += (byte - 128 - mean) * (byte - 128 - mean);
    return energy > 0.0001 ? 10 * std::log10(energy) : -9999.0;
}

// What the tone routine reads for a steady tone of `amplitude` (full scale) through a path
// of linear gain `gain` over `frames` frames: 20 log10(128 a g N / 2).
inline double PredictedLevel(double amplitude, double gain, std::size_t frames) {
    return 20 * std::log10(128 * amplitude * gain * static_cast<double>(frames) / 2);
}
