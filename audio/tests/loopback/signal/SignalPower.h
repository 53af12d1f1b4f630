#pragma once
#include <string>

#include "common/PcmWave.h"

// Level analysis of a recorded loopback buffer: 8-bit unsigned samples (128 is silence),
// interleaved left then right when stereo. Pure functions: they never touch the sound card,
// never throw and never fail; bad arguments give the silent result.
//
// Which loopback test member calls which function (data and length are the test's own
// waveData and waveDataLength members; result is the member's long double* out-parameter):
//   FrequencyResponseTest::CalculateSignalPower(stride, first, frequency, result)
//       *result = ToneLevel(data, length, stride, first, frequency)
//   HarmonicDistortionTest::CalculateSignalPower(stride, first, frequency, result)
//       *result = ToneLevelLogged(data, length, stride, first, frequency, totalPowerWideLabels)
//   VolumeLoopbackToMicTest::CalculateSignalPower(stride, first, result)
//       *result = ToneLevelLogged(data, length, stride, first, referenceToneHz, totalPowerWideLabels)
//   HeadphoneMuteLineTest::CalculateSignalPower(stride, first, result)
//       *result = LeadingToneLevelLogged(data, waveDataLength, stride, first, referenceToneHz,
//                                        totalPowerNarrowLabels)
//   LineMuteSpeakerTest::CalculateSignalPower(first, result)
//       *result = LeadingToneLevelLogged(data, waveDataLength, recordedChannels, first,
//                                        referenceToneHz, totalPowerWideLabels)
//   FidelityCrosstalkTest::CalculateSignalPower(first, result)
//       *result = ToneLevelLogged(data, length, 2, first, referenceToneHz, totalPowerNarrowLabels)
//   InternalLoopbackToLineTest::VerifySignalPower(tone), its level L
//       L = ToneLevel(data, length, 1, 0, toneFrequency)
//   MicNoiseTest::VerifyRMSPower(), its level N
//       N = NoiseLevel(data, length)
// The two Leading... users pass the member itself, so the cut to analysisLimitBytes sticks
// for the rest of the run.

namespace signalpower {

// The recorder is always opened at this rate and the file header is not trusted.
inline constexpr long double sampleRateHz = 22050.0;
// Written as a double on purpose: the phase step must match the double constant widened,
// not a full extended-precision 2 pi.
inline constexpr long double twoPi = 6.283185307179586;
// Below this power the transform has found nothing; a double widened, like twoPi.
inline constexpr long double tonePowerFloor = 0.0001;
// Reported for a tone too weak to take the logarithm of; far below any test's limit.
inline constexpr long double silentToneLevel = -99.0;
// The mute tests judge only the opening of a recording (about 68 ms of mono), not all of it.
inline constexpr unsigned int analysisLimitBytes = 1500;
// At or below this energy the recording is taken as a dead, perfectly flat input.
inline constexpr double noiseEnergyFloor = 0.0001;
// Reported for a flat recording; far below any microphone noise limit.
inline constexpr double silentNoiseLevel = -9999.0;
// The reference file "1KM208L.WAV" that most loopback tests play carries this tone.
inline constexpr unsigned int referenceToneHz = 1000;
// Samples are unsigned 8-bit; this byte is the zero line.
inline constexpr int silenceByte = eightBitSilence;

// Power of one tone in one channel, with its level in dB (0 dB is one 8-bit step).
struct TonePower {
    long double power;
    long double decibels;
};

// The two captions of the debug text a test writes after a measurement.
struct ToneDebugLabels {
    const char* power;
    const char* level;
};
inline constexpr ToneDebugLabels totalPowerWideLabels{"Total Power      : ", "One Channel DB(L): "};
inline constexpr ToneDebugLabels totalPowerNarrowLabels{"Total Power    : ", "One Channel DB : "};

// Whether a channel can be walked at all: a buffer, a stride of at least 1, a first byte >= 0.
bool IsMeasurable(const unsigned char* data, int stride, int first);

// Level of a transform power: silentToneLevel when power is below tonePowerFloor.
long double TonePowerToDecibels(long double power);

// Single-bin transform at frequency over bytes first, first+stride, ... below length; a null
// buffer, a stride below 1 or a negative first measures nothing (power 0, silentToneLevel).
TonePower MeasureTonePower(const unsigned char* data, unsigned int length, int stride, int first,
                           unsigned int frequency);

// Phase step of the transform; 0 for frequency 0, whose period is endless.
long double PhaseStep(unsigned int frequency);

// Cuts waveDataLength to analysisLimitBytes when longer and returns what is left.
unsigned int LimitToAnalysisLength(unsigned int& waveDataLength);

// The debug text: both labels, each number in six significant digits, each line closed.
std::string FormatToneDebugText(const ToneDebugLabels& labels, const TonePower& measured);

// Tone level in dB, nothing written.
long double ToneLevel(const unsigned char* data, unsigned int length, int stride, int first, unsigned int frequency);

// Tone level in dB; writes the debug text with dbgprintf.
long double ToneLevelLogged(const unsigned char* data, unsigned int length, int stride, int first,
                            unsigned int frequency, const ToneDebugLabels& labels);

// As ToneLevelLogged over at most analysisLimitBytes; cuts waveDataLength itself first.
long double LeadingToneLevelLogged(const unsigned char* data, unsigned int& waveDataLength, int stride, int first,
                                   unsigned int frequency, const ToneDebugLabels& labels);

// Sum of squared deviations from the mean over every byte; 0 for a null or empty buffer.
double NoiseEnergy(const unsigned char* data, unsigned int length);

// Level of a noise energy: silentNoiseLevel when energy is not above noiseEnergyFloor.
double NoiseEnergyToDecibels(double energy);

// Broadband noise level in dB of the whole buffer, channels ignored.
double NoiseLevel(const unsigned char* data, unsigned int length);

}  // namespace signalpower
