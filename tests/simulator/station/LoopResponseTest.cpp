#include "simulator/station/LoopResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "simulator/station/LoopbackStation.h"
#include "tests/simulator/station/StationDoubles.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The level of `frequency` in the steady middle of channel `channel`, in dB of amplitude 0.5,
// through a Hann window so that the ramps and the neighbouring bins stay out.
double LevelInTheMiddle(const ReferenceSignal& signal, int channel, double frequency) {
    const std::size_t first = signal.Frames() / 4;
    const std::size_t frames = signal.Frames() / 2;
    std::complex<double> sum = 0;
    double weights = 0;
    for (std::size_t n = 0; n < frames; ++n) {
        const double window = 0.5 - 0.5 * std::cos(2 * pi * static_cast<double>(n) / static_cast<double>(frames));
        const double sample = signal.samples[(first + n) * static_cast<std::size_t>(signal.channels) + channel];
        sum += window * sample * std::polar(1.0, -2 * pi * frequency * static_cast<double>(n) / signal.rate);
        weights += window;
    }
    return 20 * std::log10(std::max(2 * std::abs(sum) / weights, 1e-15) / 0.5);
}

// The levels measured on the real loop (simulator/station/README.md), typed again here from the
// measurement.
struct MeasuredTone {
    double hertz;
    double decibels;
};

void PrintTo(const MeasuredTone& row, std::ostream* out) { *out << row.hertz << " Hz"; }

const MeasuredTone measuredTones[] = {
    {1000, 0.0},     {5000, 0.0},     {9000, 0.0},      {10000, 0.0},     {10200, 0.0},     {10400, -0.036},
    {10500, -0.587}, {10600, -3.311}, {10700, -10.554}, {10800, -24.732}, {10900, -49.477}, {11000, -96.658},
};

class LoopRollOff : public ::testing::TestWithParam<MeasuredTone> {};

TEST_P(LoopRollOff, TakesFromEachToneWhatTheRealLoopTook) {
    const MeasuredTone& row = GetParam();
    ReferenceSignal heard = loopresponse::Through(*Tone(row.hertz, 0.5, true, false), 22050);
    EXPECT_NEAR(LevelInTheMiddle(heard, 0, row.hertz), row.decibels, 0.05);
    EXPECT_LT(LevelInTheMiddle(heard, 1, row.hertz), -200) << "the silent side stays silent";
}

INSTANTIATE_TEST_SUITE_P(Measured, LoopRollOff, ::testing::ValuesIn(measuredTones));

TEST(LoopRollOff, LeavesARecordingAtAnotherRateAlone) {
    auto tone = Tone(10800);
    ReferenceSignal heard = loopresponse::Through(*tone, 48000);
    EXPECT_EQ(heard.samples, tone->samples);
}

TEST(LoopRollOff, KeepsTheLengthAndTheTiming) {
    auto tone = Tone(1000);
    ReferenceSignal heard = loopresponse::Through(*tone, 22050);
    ASSERT_EQ(heard.samples.size(), tone->samples.size());
    // No delay and no phase shift: a flat frequency comes back sample for sample, away from the
    // tone's abrupt ends (their clicks reach up to where the skirt takes them away).
    const std::size_t margin = 2 * 2205;
    for (std::size_t n = margin; n + margin < tone->samples.size(); n += 997)
        EXPECT_NEAR(heard.samples[n], tone->samples[n], 1e-4) << "sample " << n;
}

// Through the whole station into an 8-bit recording, every level at 100 percent: the 10 kHz
// reference the frequency response test plays keeps its level, the top of the band does not.
struct StationTone {
    double hertz;
    double lowest;
    double highest;
};

void PrintTo(const StationTone& row, std::ostream* out) { *out << row.hertz << " Hz"; }

const StationTone stationTones[] = {
    {10000, -0.1, 0.1}, {10500, -0.7, -0.45}, {10700, -10.9, -10.2}, {10800, -25.5, -24.0}, {11000, -1e9, -60},
};

class StationRollOff : public ::testing::TestWithParam<StationTone> {};

TEST_P(StationRollOff, BendsTheRecordedLevelAsMeasured) {
    const StationTone& row = GetParam();
    MixerValues mixer;
    RelayValue relay;
    for (int channel : {stationchannel::vol, stationchannel::pcm, stationchannel::line}) mixer.Set(channel, 100);
    mixer.Select(stationchannel::line);
    LoopbackStation station(mixer, relay, 3);
    StationCabling cabling;
    cabling.lineLoopback = StationInput::Line;
    station.SetCabling(cabling);
    const std::size_t frames = 11025;
    std::vector<unsigned char> bytes = station.Record(Tone(row.hertz), RecordingFormat{}, frames);
    const double change = ToneLevel(bytes, 1, 0, row.hertz) - PredictedLevel(0.5, 1.0, frames);
    EXPECT_GE(change, row.lowest);
    EXPECT_LE(change, row.highest);
}

INSTANTIATE_TEST_SUITE_P(Band, StationRollOff, ::testing::ValuesIn(stationTones));

}  // namespace
