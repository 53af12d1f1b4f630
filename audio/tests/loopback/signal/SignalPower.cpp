/*
 * Measures how strong one tone is in a channel by correlating the samples with a cosine and a sine
 * of that frequency, and how strong the noise is by summing squared deviations from the mean. Both
 * figures then become decibels, with a fixed level for silence. The tone entry points all end in
 * MeasureTonePower and differ in whether they print the figures or shorten the recording first.
 * Nothing is kept between calls.
 */
#include "audio/tests/loopback/signal/SignalPower.h"

#include <cmath>
#include <sstream>

#include "common/Debug.h"

namespace signalpower {

// A stride of 0 would divide by zero in the frame count, and a negative first would turn into a
// huge unsigned index.
bool IsMeasurable(const unsigned char* data, int stride, int first) {
    return data != nullptr && stride >= 1 && first >= 0;
}

long double TonePowerToDecibels(long double power) {
    // Tested before the logarithm, which would give minus infinity for a power of 0.
    if (power < tonePowerFloor) return silentToneLevel;
    return 10.0L * log10l(power);
}

long double PhaseStep(unsigned int frequency) {
    // At 1000 Hz a period is 22050 / 1000 = 22.05 samples, so the step is about 0.285 radians.
    if (frequency == 0) return 0.0L;
    // Over the samples per period, not 2 pi f / rate: the two round differently in the last bits.
    return twoPi / (sampleRateHz / static_cast<long double>(frequency));
}

TonePower MeasureTonePower(const unsigned char* data, unsigned int length, int stride, int first,
                           unsigned int frequency) {
    long double cosines = 0.0L;
    long double sines = 0.0L;
    if (IsMeasurable(data, stride, first)) {
        const long double step = PhaseStep(frequency);
        const unsigned long strideBytes = static_cast<unsigned long>(stride);
        // With stride 2, first 1 visits bytes 1, 3, 5 as frames 0, 1, 2, while first 3 begins at
        // frame 1.
        for (unsigned long i = static_cast<unsigned long>(first); i < length; i += strideBytes) {
            const long double sample = static_cast<long double>(static_cast<int>(data[i]) - silenceByte);
            // Each channel counts its own frames; the phase is taken afresh so no error builds up.
            const long double phase = static_cast<long double>(i / strideBytes) * step;
            cosines += sample * cosl(phase);
            sines += sample * sinl(phase);
        }
    }
    // The sum is not divided by the frame count, so a steady tone recorded twice as long reads
    // about 6 dB higher.
    const long double power = cosines * cosines + sines * sines;
    return TonePower{power, TonePowerToDecibels(power)};
}

unsigned int LimitToAnalysisLength(unsigned int& waveDataLength) {
    if (waveDataLength > analysisLimitBytes) waveDataLength = analysisLimitBytes;
    return waveDataLength;
}

std::string FormatToneDebugText(const ToneDebugLabels& labels, const TonePower& measured) {
    std::ostringstream text;
    text << labels.power << measured.power << "\n" << labels.level << measured.decibels << "\n";
    return text.str();
}

long double ToneLevel(const unsigned char* data, unsigned int length, int stride, int first, unsigned int frequency) {
    return MeasureTonePower(data, length, stride, first, frequency).decibels;
}

long double ToneLevelLogged(const unsigned char* data, unsigned int length, int stride, int first,
                            unsigned int frequency, const ToneDebugLabels& labels) {
    const TonePower measured = MeasureTonePower(data, length, stride, first, frequency);
    // Passed through "%s" so that a percent sign in a label is not read as a format.
    dbgprintf("%s", FormatToneDebugText(labels, measured).c_str());
    return measured.decibels;
}

long double LeadingToneLevelLogged(const unsigned char* data, unsigned int& waveDataLength, int stride, int first,
                                   unsigned int frequency, const ToneDebugLabels& labels) {
    const unsigned int length = LimitToAnalysisLength(waveDataLength);
    return ToneLevelLogged(data, length, stride, first, frequency, labels);
}

// Taking out the mean removes a constant offset: bytes 130 and 132 have mean 3, deviations -1 and
// 1, and energy 2.
double NoiseEnergy(const unsigned char* data, unsigned int length) {
    if (data == nullptr || length == 0) return 0.0;
    double sum = 0.0;
    for (unsigned int i = 0; i < length; ++i) sum += static_cast<double>(static_cast<int>(data[i]) - silenceByte);
    const double mean = sum / static_cast<double>(length);
    double energy = 0.0;
    for (unsigned int i = 0; i < length; ++i) {
        const double deviation = static_cast<double>(static_cast<int>(data[i]) - silenceByte) - mean;
        energy += deviation * deviation;
    }
    return energy;
}

double NoiseEnergyToDecibels(double energy) {
    if (energy > noiseEnergyFloor) return 10.0 * std::log10(energy);
    return silentNoiseLevel;
}

double NoiseLevel(const unsigned char* data, unsigned int length) {
    return NoiseEnergyToDecibels(NoiseEnergy(data, length));
}

}  // namespace signalpower
