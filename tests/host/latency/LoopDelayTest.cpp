#include "host/latency/LoopDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int rate = 48000;

// A synthetic loop: what comes back is the probe `delay` frames late (fractions as the probe at
// a fractional frame), times `gain`, plus white noise of `noiseRms`, rounded to 16 bits; two
// channels, the second silent, so a reading must keep to its own channel.
struct SyntheticLoop {
    double delay = 0;
    double gain = 1;
    double noiseRms = 0;
    // The probe's frame that leaves as the first returned frame is heard.
    double playedFrame = 0;
};

std::vector<float> Returned(const MultiSine& probe, const SyntheticLoop& loop) {
    std::mt19937 generator(34);
    std::normal_distribution<double> noise(0, loop.noiseRms > 0 ? loop.noiseRms : 1);
    std::vector<float> samples(static_cast<std::size_t>(probe.Period()) * 2);
    for (int frame = 0; frame < probe.Period(); ++frame) {
        double value = loop.gain * probe.At(loop.playedFrame + frame - loop.delay);
        if (loop.noiseRms > 0) value += noise(generator);
        samples[static_cast<std::size_t>(frame) * 2] = static_cast<float>(std::round(value * 32767) / 32767);
    }
    return samples;
}

struct KnownLoop {
    std::string name;
    SyntheticLoop loop;
    bool heard;
    bool inverted;
    // How close the reading must come to the true delay, in frames.
    double tolerance;
};

// A row by its name: gtest would print the struct's bytes, padding and all, which valgrind
// rightly reports as uninitialised.
void PrintTo(const KnownLoop& row, std::ostream* out) { *out << row.name; }

class LoopDelayTruth : public testing::TestWithParam<KnownLoop> {};

TEST_P(LoopDelayTruth, ReadsTheKnownDelay) {
    const KnownLoop& known = GetParam();
    const MultiSine probe(rate);
    const std::vector<float> returned = Returned(probe, known.loop);
    const loopdelay::Reading reading = loopdelay::Read(probe, returned.data(), 2, known.loop.playedFrame);
    EXPECT_EQ(reading.heard, known.heard);
    if (!known.heard) return;
    EXPECT_NEAR(reading.frames, known.loop.delay, known.tolerance);
    EXPECT_EQ(reading.inverted, known.inverted);
    EXPECT_NEAR(reading.gainDb, 20 * std::log10(std::fabs(known.loop.gain)), 0.1);
}

// 4800 frames: the 100 ms delay line of a sound server's loopback at 48 kHz. -27 dBFS of white
// noise: the sound-server station's hiss.
INSTANTIATE_TEST_SUITE_P(SyntheticLoops, LoopDelayTruth,
                         testing::Values(KnownLoop{"WholeFrames", {4800, 1, 0, 0}, true, false, 0.01},
                                         KnownLoop{"FractionalFrames", {123.375, 1, 0, 0}, true, false, 0.01},
                                         KnownLoop{"NoDelay", {0, 1, 0, 0}, true, false, 0.01},
                                         KnownLoop{"AFewFramesEarly", {-7.5, 1, 0, 0}, true, false, 0.01},
                                         KnownLoop{"LongerThanABuffer", {12000.25, 1, 0, 0}, true, false, 0.01},
                                         KnownLoop{"FromAnyPlayedFrame", {2048.5, 1, 0, 1234567.25}, true, false, 0.01},
                                         KnownLoop{"Inverted", {960.5, -1, 0, 0}, true, true, 0.01},
                                         KnownLoop{"QuietAndInverted", {300, -0.01, 0, 0}, true, true, 0.1},
                                         KnownLoop{"NoisyAtTheStationsHiss", {4800.5, 1, 0.045, 0}, true, false, 0.1},
                                         KnownLoop{"NoisyAndHalfAsLoud", {777.25, 0.5, 0.045, 333}, true, false, 0.2},
                                         KnownLoop{"Silent", {0, 0, 0, 0}, false, false, 0},
                                         KnownLoop{"NoiseOnly", {0, 0, 0.045, 0}, false, false, 0},
                                         KnownLoop{"BuriedInNoise", {500, 0.001, 0.045, 0}, false, false, 0}),
                         [](const testing::TestParamInfo<KnownLoop>& info) { return info.param.name; });

TEST(LoopDelay, TellsAStrayPlayedFrameFromTheDelay) {
    // The same loop read against a played frame that is wrong by 10 frames reads 10 frames more:
    // the delay is measured from the streams' positions, not from the samples alone.
    const MultiSine probe(rate);
    const std::vector<float> returned = Returned(probe, {500, 1, 0, 1000});
    EXPECT_NEAR(loopdelay::Read(probe, returned.data(), 2, 1010).frames, 510, 0.01);
}

TEST(LoopDelay, UnwrapsPhasesOntoTheLineOfAPureDelay) {
    const std::vector<int> bins = {10, 11, 20, 45, 100};
    const int period = 1000;
    const double delay = 37.25;
    std::vector<double> phases;
    for (int bin : bins) phases.push_back(loopdelay::WrapPhase(M_PI - 2 * M_PI * bin * delay / period));
    double offset = 0;
    EXPECT_NEAR(loopdelay::DelayFromPhases(bins, phases, std::vector<double>(bins.size(), 1), period, &offset), delay,
                1e-9);
    EXPECT_NEAR(std::fabs(offset), M_PI, 1e-9);
    EXPECT_NEAR(loopdelay::UnwrapNear(0.1, 4 * M_PI), 4 * M_PI + 0.1, 1e-12);
    EXPECT_NEAR(loopdelay::WrapPhase(3 * M_PI), M_PI, 1e-12);
}

TEST(LoopDelay, SpreadsFiveReadings) {
    const loopdelay::Spread spread = loopdelay::SpreadOf({4801.5, 4800.25, 4802, 4800.5, 4801});
    EXPECT_DOUBLE_EQ(spread.median, 4801);
    EXPECT_DOUBLE_EQ(spread.minimum, 4800.25);
    EXPECT_DOUBLE_EQ(spread.maximum, 4802);
    EXPECT_DOUBLE_EQ(spread.range, 1.75);
    EXPECT_DOUBLE_EQ(loopdelay::SpreadOf({}).range, 0);
}

TEST(MultiSine, HoldsThirteenWholeCycleSinesBelowItsPeak) {
    for (int sampleRate : {8000, 44100, 48000, 96000}) {
        const MultiSine probe(sampleRate);
        ASSERT_EQ(probe.Bins().size(), 13u);
        EXPECT_EQ(probe.Bins()[1], probe.Bins()[0] + 1);
        EXPECT_LE(probe.Bins().back(), probe.Period() / 2);
        double loudest = 0;
        for (int frame = 0; frame < probe.Period(); ++frame) loudest = std::max(loudest, std::fabs(probe.At(frame)));
        EXPECT_NEAR(loudest, MultiSine::peak, 1e-9) << sampleRate;
        EXPECT_NEAR(probe.At(5), probe.At(5 + probe.Period()), 1e-9) << sampleRate;
    }
}

}  // namespace
