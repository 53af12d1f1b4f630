/*
 * Pins down the tone and noise measurements on 8-bit samples: levels, powers, silent floors, bad
 * arguments, the cut to the leading 1500 bytes and the debug text. Expected values come from small
 * buffers worked by hand or from the formula for a steady sine, so the tests do not depend on a
 * second implementation. Tone levels use the power at one frequency of one channel, while noise
 * levels use the energy around the mean of the whole buffer. The debug tests share a fixture that
 * captures the process's debug output and has to detach itself afterwards.
 */
#include "audio/tests/loopback/signal/SignalPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/Debug.h"

using namespace signalpower;

namespace {

using Bytes = std::vector<unsigned char>;

// A steady sine of amplitude steps at frequency, rounded to bytes; channels > 1 leaves the
// other channels silent, the tone in channel toneChannel.
Bytes SyntheticTone(double frequency, double amplitude, unsigned int frames, int channels = 1, int toneChannel = 0) {
    Bytes bytes(static_cast<std::size_t>(frames) * channels, silenceByte);
    for (unsigned int n = 0; n < frames; ++n) {
        const double value = amplitude * std::sin(2.0 * M_PI * frequency * n / 22050.0);
        // Frames are interleaved, so frame 3 of the right channel in stereo is byte 3 * 2 + 1 = 7.
        // Amplitude 64 keeps the bytes within 64 to 192.
        bytes[static_cast<std::size_t>(n) * channels + toneChannel] =
            static_cast<unsigned char>(silenceByte + std::lround(value));
    }
    return bytes;
}

// The length handed on is in bytes over all channels, not in frames.
long double Level(const Bytes& bytes, int stride, int first, unsigned int frequency) {
    return ToneLevel(bytes.data(), static_cast<unsigned int>(bytes.size()), stride, first, frequency);
}

// Four samples one step from silence that alternate with the cosine sum to 4, which is a power of
// 16 or 12.04 dB. This takes 10 * log10 of the power; the next constant takes 20 * log10 of the
// sum itself, 64 * 11025 / 2 = 352800, or 110.95 dB.
const long double twelveDb = 10.0L * log10l(16.0L);
// Amplitude A over N frames on the bin: |sum| = A N / 2.
const long double toneOf64Over11025 = 20.0L * log10l(64.0L * 11025.0L / 2.0L);

struct ToneCase {
    const char* name;
    Bytes bytes;
    int stride;
    int first;
    unsigned int frequency;
    long double expected;
    // Zero asks for an exact match, which the rows expecting the silent level of -99 use: that
    // level is a fixed value, not a computed one.
    long double tolerance;
};

class ToneLevelTable : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneLevelTable, GivesExpectedLevel) {
    const ToneCase& c = GetParam();
    const long double level = Level(c.bytes, c.stride, c.first, c.frequency);
    if (c.tolerance == 0.0L)
        EXPECT_EQ(level, c.expected);
    else
        EXPECT_NEAR(static_cast<double>(level), static_cast<double>(c.expected), static_cast<double>(c.tolerance));
}

// In RightChannelCountsItsOwnFrames the right samples lie at bytes 1, 3, 5, 7. If those positions
// were taken as frame numbers, the cosine at half the sample rate would be -1 each time and 1, -1,
// 1, -1 would cancel to 0. FirstBeyondBuffer starts at index 4 of four bytes, so it has no sample
// to add and gives the silent level.
INSTANTIATE_TEST_SUITE_P(
    SignalPower, ToneLevelTable,
    testing::Values(
        ToneCase{"SilenceMonoAtReference", Bytes(2205, 128), 1, 0, 1000, -99.0L, 0},
        ToneCase{"SilenceStereoLeft", Bytes(4410, 128), 2, 0, 1000, -99.0L, 0},
        ToneCase{"SilenceStereoRight", Bytes(4410, 128), 2, 1, 2000, -99.0L, 0},
        ToneCase{"EmptyBuffer", Bytes{}, 1, 0, 1000, -99.0L, 0},
        ToneCase{"MonoAtHalfRate", Bytes{129, 127, 129, 127}, 1, 0, 11025, twelveDb, 1e-12L},
        ToneCase{"StereoLeftAtHalfRate", Bytes{129, 128, 127, 128, 129, 128, 127, 128}, 2, 0, 11025, twelveDb, 1e-12L},
        ToneCase{"StereoRightAtHalfRate", Bytes{129, 128, 127, 128, 129, 128, 127, 128}, 2, 1, 11025, -99.0L, 0},
        // Counting right-channel frames from 0 is what makes this tone visible at all.
        ToneCase{"RightChannelCountsItsOwnFrames", Bytes{128, 129, 128, 127, 128, 129, 128, 127}, 2, 1, 11025, twelveDb,
                 1e-12L},
        ToneCase{"FirstBeyondBuffer", Bytes{129, 127, 129, 127}, 1, 4, 11025, -99.0L, 0},
        ToneCase{"ReferenceToneHalfSecond", SyntheticTone(1000, 64, 11025), 1, 0, 1000, toneOf64Over11025, 0.05L},
        ToneCase{"ReferenceToneStereoLeft", SyntheticTone(1000, 64, 11025, 2, 0), 2, 0, 1000, toneOf64Over11025, 0.05L},
        ToneCase{"ReferenceToneStereoSilentRight", SyntheticTone(1000, 64, 11025, 2, 0), 2, 1, 1000, -99.0L, 0},
        ToneCase{"ReferenceToneStereoRight", SyntheticTone(1000, 64, 11025, 2, 1), 2, 1, 1000, toneOf64Over11025,
                 0.05L}),
    [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST(SignalPower, ToneOfAmplitude64OverHalfSecondIsNear110_95dB) {
    const Bytes tone = SyntheticTone(1000, 64, 11025);
    // Measured at referenceToneHz rather than a literal 1000, so this also fails if the constant
    // moves away from the tone.
    EXPECT_NEAR(static_cast<double>(Level(tone, 1, 0, referenceToneHz)), 110.95, 0.01);
}

TEST(SignalPower, WorkedMonoExampleHasPowerSixteen) {
    const Bytes bytes{129, 127, 129, 127};
    // Asks for the power as well as the level, so an error in the sum shows apart from one in the
    // conversion to decibels.
    const TonePower measured = MeasureTonePower(bytes.data(), 4, 1, 0, 11025);
    EXPECT_NEAR(static_cast<double>(measured.power), 16.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(measured.decibels), 12.04, 0.005);
}

TEST(SignalPower, ToneIsFarBelowItselfAtAnotherFrequency) {
    const Bytes tone = SyntheticTone(1000, 64, 11025);
    const long double primary = Level(tone, 1, 0, 1000);
    // Half a second holds exactly 1000 periods of 2000 Hz and 500 of the tone, so the tone cancels
    // out here and what remains comes from rounding the sine to bytes.
    const long double secondary = Level(tone, 1, 0, 2000);
    EXPECT_GT(primary - secondary, 60.0L);
}

TEST(SignalPower, PhaseStepIsTheWidenedDoubleTwoPiOverSamplesPerPeriod) {
    // At half the rate the step is half the double 2 pi, not an extended-precision pi.
    EXPECT_EQ(PhaseStep(11025), static_cast<long double>(M_PI));
    // Holds only where long double is wider than double; with equal widths the two values of pi
    // would be the same.
    EXPECT_NE(PhaseStep(11025), acosl(-1.0L));
    // A step of 0 keeps the phase at 0 for each sample, which is what turns a measurement at 0 Hz
    // into a plain sum.
    EXPECT_EQ(PhaseStep(0), 0.0L);
}

// Each byte is 2 above silence and the cosine stays 1, so the sum is 4 * 2 = 8 and the level 20 *
// log10(8), about 18.06 dB.
TEST(SignalPower, ZeroFrequencyMeasuresTheOffset) {
    const Bytes bytes{130, 130, 130, 130};
    EXPECT_NEAR(static_cast<double>(Level(bytes, 1, 0, 0)), 20.0 * std::log10(8.0), 1e-9);
}

struct DecibelCase {
    const char* name;
    long double power;
    long double expected;
};

class TonePowerToDecibelsTable : public testing::TestWithParam<DecibelCase> {};

TEST_P(TonePowerToDecibelsTable, AppliesTheFloor) {
    const DecibelCase& c = GetParam();
    // Comparing as doubles is fine enough even for the rows right at the floor: a power put on the
    // wrong side of it gives -99 instead of -40, or the reverse, a difference of 59 dB.
    EXPECT_NEAR(static_cast<double>(TonePowerToDecibels(c.power)), static_cast<double>(c.expected), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    SignalPower, TonePowerToDecibelsTable,
    testing::Values(DecibelCase{"Zero", 0.0L, -99.0L},
                    // The floor itself is not below the floor.
                    DecibelCase{"ExactlyTheFloor", static_cast<long double>(0.0001), -40.0L},
                    DecibelCase{"JustBelowTheFloor", nextafterl(static_cast<long double>(0.0001), 0.0L), -99.0L},
                    // The floor is the double 0.0001 widened, which lies above the extended 0.0001.
                    DecibelCase{"ExtendedTenThousandthIsBelowTheFloor", 0.0001L, -99.0L},
                    DecibelCase{"OneStep", 1.0L, 0.0L}, DecibelCase{"Sixteen", 16.0L, 12.041199826559248L}),
    [](const testing::TestParamInfo<DecibelCase>& info) { return std::string(info.param.name); });

struct BadArgumentCase {
    const char* name;
    bool nullData;
    int stride;
    int first;
};

class ToneLevelBadArguments : public testing::TestWithParam<BadArgumentCase> {};

TEST_P(ToneLevelBadArguments, MeasureNothing) {
    const BadArgumentCase& c = GetParam();
    // A loud tone rather than silence, so that a bad argument which was measured after all could
    // show up as power.
    const Bytes tone = SyntheticTone(1000, 64, 2205);
    // Only the pointer changes for the null row; the length stays at 2205.
    const unsigned char* data = c.nullData ? nullptr : tone.data();
    const TonePower measured = MeasureTonePower(data, static_cast<unsigned int>(tone.size()), c.stride, c.first, 1000);
    EXPECT_EQ(measured.power, 0.0L);
    EXPECT_EQ(measured.decibels, silentToneLevel);
}

INSTANTIATE_TEST_SUITE_P(
    SignalPower, ToneLevelBadArguments,
    testing::Values(BadArgumentCase{"NullBuffer", true, 1, 0}, BadArgumentCase{"ZeroStride", false, 0, 0},
                    BadArgumentCase{"NegativeStride", false, -2, 0}, BadArgumentCase{"NegativeFirst", false, 2, -1}),
    [](const testing::TestParamInfo<BadArgumentCase>& info) { return std::string(info.param.name); });

struct NoiseCase {
    const char* name;
    Bytes bytes;
    double energy;
    double expected;
};

// With an even count the mean is exactly 128 and each sample is one step away from it, so the
// energy equals the count. An odd count would shift the mean.
Bytes AlternatingSteps(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = (i % 2 == 0) ? 129 : 127;
    return bytes;
}

class NoiseLevelTable : public testing::TestWithParam<NoiseCase> {};

// The energy is the sum of the squared distances from the mean. For 200, 196, 200, 196 the mean is
// 198 and each distance 2, so the energy is 4 * 4 = 16, the same as for 130, 126, 130, 126. A
// constant buffer has energy 0 whatever its value, and an empty one, which has no mean, must give
// 0 too.
TEST_P(NoiseLevelTable, GivesEnergyAndLevel) {
    const NoiseCase& c = GetParam();
    const auto length = static_cast<unsigned int>(c.bytes.size());
    EXPECT_NEAR(NoiseEnergy(c.bytes.data(), length), c.energy, 1e-9);
    EXPECT_NEAR(NoiseLevel(c.bytes.data(), length), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    SignalPower, NoiseLevelTable,
    testing::Values(NoiseCase{"Silence", Bytes(88200, 128), 0.0, -9999.0},
                    NoiseCase{"ConstantOffset", Bytes(1000, 200), 0.0, -9999.0},
                    NoiseCase{"Empty", Bytes{}, 0.0, -9999.0},
                    NoiseCase{"CentredSteps", Bytes{130, 126, 130, 126}, 16.0, 10.0 * std::log10(16.0)},
                    // The mean is removed, so the offset of 70 steps counts for nothing.
                    NoiseCase{"OffsetSteps", Bytes{200, 196, 200, 196}, 16.0, 10.0 * std::log10(16.0)},
                    // Not divided by the length: one step RMS over four seconds of mono.
                    NoiseCase{"OneStepOverFourSeconds", AlternatingSteps(88200), 88200.0, 10.0 * std::log10(88200.0)}),
    [](const testing::TestParamInfo<NoiseCase>& info) { return std::string(info.param.name); });

TEST(SignalPower, NoiseOfOneStepOverFourSecondsIsNear49_5dB) {
    const Bytes noise = AlternatingSteps(4 * 22050);
    // 88200 samples give 10 * log10(88200) = 49.45 dB, just inside the tolerance of 0.05 around
    // 49.5.
    EXPECT_NEAR(NoiseLevel(noise.data(), static_cast<unsigned int>(noise.size())), 49.5, 0.05);
}

// An energy of exactly 0.0001 counts as silent here, whereas a tone power of exactly the floor
// still gives -40 dB. The next double above it is the first to get a real level.
TEST(SignalPower, NoiseFloorIsExclusive) {
    EXPECT_EQ(NoiseEnergyToDecibels(0.0001), -9999.0);
    EXPECT_NEAR(NoiseEnergyToDecibels(std::nextafter(0.0001, 1.0)), -40.0, 1e-9);
    EXPECT_EQ(NoiseEnergyToDecibels(0.0), -9999.0);
}

TEST(SignalPower, NoiseOfNullBufferIsSilent) { EXPECT_EQ(NoiseLevel(nullptr, 4000), silentNoiseLevel); }

struct LimitCase {
    unsigned int length;
    unsigned int expected;
};

class AnalysisLimitTable : public testing::TestWithParam<LimitCase> {};

// The limit is passed by reference: the function returns the new length and also shortens the
// caller's variable, so both are checked. Lengths up to 1500 stay as they are, including 0.
TEST_P(AnalysisLimitTable, CutsTheLengthItself) {
    unsigned int waveDataLength = GetParam().length;
    EXPECT_EQ(LimitToAnalysisLength(waveDataLength), GetParam().expected);
    EXPECT_EQ(waveDataLength, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SignalPower, AnalysisLimitTable,
                         testing::Values(LimitCase{3000, 1500}, LimitCase{1501, 1500}, LimitCase{1500, 1500},
                                         LimitCase{1499, 1499}, LimitCase{0, 0}));

// Debug output is switched on and captured for the length of each test, then put back.
class SignalPowerDebug : public testing::Test {
protected:
    // The sink keeps a pointer to this fixture and appends each text to captured, so a test sees
    // all its output as one string in the order written.
    void SetUp() override {
        EnableDebugOutput(true);
        SetDebugSink([this](const std::string& text) { captured += text; });
    }
    // Debug output belongs to the whole process. The sink has to go before the fixture does, or
    // later output would be appended to a string that no longer exists.
    void TearDown() override {
        SetDebugSink({});
        EnableDebugOutput(false);
    }
    std::string captured;
};

TEST_F(SignalPowerDebug, LeadingVariantUsesOnlyTheFirst1500BytesAndKeepsTheCut) {
    // A loud tone after byte 1500 and silence before it.
    Bytes bytes(3000, 128);
    const Bytes tone = SyntheticTone(1000, 64, 1500);
    std::copy(tone.begin(), tone.end(), bytes.begin() + 1500);
    unsigned int waveDataLength = 3000;
    EXPECT_EQ(LeadingToneLevelLogged(bytes.data(), waveDataLength, 1, 0, referenceToneHz, totalPowerWideLabels),
              silentToneLevel);
    EXPECT_EQ(waveDataLength, 1500u);
    // The length is given as 3000 because waveDataLength has been cut to 1500 by now. With the
    // whole buffer the 1500 frames of tone give about 20 * log10(64 * 1500 / 2) = 93.6 dB, which
    // shows that only the cut made the result silent.
    EXPECT_GT(ToneLevel(bytes.data(), 3000, 1, 0, referenceToneHz), 90.0L);
    EXPECT_EQ(captured, "Total Power      : 0\nOne Channel DB(L): -99\n");
}

TEST_F(SignalPowerDebug, LeadingVariantMeasuresTheKeptBytesInStereo) {
    // 1500 stereo frames are 3000 bytes. The cut counts bytes, so 750 frames remain and the level
    // is about 20 * log10(64 * 750 / 2) = 87.6 dB.
    const Bytes tone = SyntheticTone(1000, 64, 1500, 2, 1);
    unsigned int waveDataLength = 3000;
    const long double right =
        LeadingToneLevelLogged(tone.data(), waveDataLength, 2, 1, referenceToneHz, totalPowerNarrowLabels);
    // An exact match is expected, since both calls do the same arithmetic on the same 1500 bytes.
    EXPECT_EQ(right, ToneLevel(tone.data(), 1500, 2, 1, referenceToneHz));
    EXPECT_NEAR(static_cast<double>(right), 20.0 * std::log10(64.0 * 750 / 2), 0.1);
}

struct DebugCase {
    const char* name;
    const ToneDebugLabels* labels;
    Bytes bytes;
    unsigned int frequency;
    const char* expected;
};

class ToneDebugText : public SignalPowerDebug, public testing::WithParamInterface<DebugCase> {};

TEST_P(ToneDebugText, WritesBothLabelsWithSixDigits) {
    const DebugCase& c = GetParam();
    const long double level =
        ToneLevelLogged(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()), 1, 0, c.frequency, *c.labels);
    EXPECT_EQ(captured, c.expected);
    // Logging must not change the result. The text is compared before this second measurement, so
    // captured holds the output of the logged call alone.
    EXPECT_EQ(level, Level(c.bytes, 1, 0, c.frequency));
}

// Numbers appear with six significant digits, so 12.0411998 becomes 12.0412, and trailing zeros
// are dropped, so the power reads 16. A value too large for six digits changes to exponent form,
// as 8.2944e+10 does.
INSTANTIATE_TEST_SUITE_P(SignalPower, ToneDebugText,
                         testing::Values(DebugCase{"WideLabels", &totalPowerWideLabels, Bytes{129, 127, 129, 127},
                                                   11025, "Total Power      : 16\nOne Channel DB(L): 12.0412\n"},
                                         DebugCase{"NarrowLabels", &totalPowerNarrowLabels, Bytes{129, 127, 129, 127},
                                                   11025, "Total Power    : 16\nOne Channel DB : 12.0412\n"},
                                         DebugCase{"NarrowLabelsSilence", &totalPowerNarrowLabels, Bytes(64, 128), 1000,
                                                   "Total Power    : 0\nOne Channel DB : -99\n"},
                                         // 4000 steps of 72 at 0 Hz: C = 288000, P = 8.2944e10.
                                         DebugCase{"LargePowerInGeneralNotation", &totalPowerWideLabels,
                                                   Bytes(4000, 200), 0,
                                                   "Total Power      : 8.2944e+10\nOne Channel DB(L): 109.188\n"}),
                         [](const testing::TestParamInfo<DebugCase>& info) { return std::string(info.param.name); });

// The fixture has debug output switched on, so an empty capture means that ToneLevel itself writes
// nothing, not that the text was suppressed.
TEST_F(SignalPowerDebug, PlainVariantWritesNothing) {
    const Bytes bytes{129, 127, 129, 127};
    ToneLevel(bytes.data(), 4, 1, 0, 11025);
    EXPECT_EQ(captured, "");
}

}  // namespace
