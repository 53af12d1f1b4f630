/*
 * Checks the Goertzel tone measurement against the direct transform, which serves as the
 * reference, on synthetic 8-bit recordings in mono and stereo. Both functions get the same bytes,
 * stride, first channel and frequency, and must agree in power and in decibels. Two further tests
 * stand without the reference: a four-sample example worked by hand, and the inputs that must give
 * the silent level.
 */
#include "audio/tests/loopback/signal/Goertzel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace signalpower;

namespace {

using Bytes = std::vector<unsigned char>;

// A sine at frequency in channel toneChannel, other channels silent, plus a slow ramp so the
// buffer is not a pure tone.
Bytes SyntheticRecording(double frequency, double amplitude, unsigned int frames, int channels, int toneChannel) {
    Bytes bytes(static_cast<std::size_t>(frames) * channels, silenceByte);
    for (unsigned int n = 0; n < frames; ++n) {
        // The added term runs from -3 to 3 every seven frames and has a mean of zero. With the
        // largest amplitude in the table, 64, the bytes stay within 61 to 195, so no clipping is
        // needed.
        const double value = amplitude * std::sin(2.0 * M_PI * frequency * n / 22050.0) + (n % 7) - 3;
        bytes[static_cast<std::size_t>(n) * channels + toneChannel] =
            static_cast<unsigned char>(silenceByte + std::lround(value));
    }
    return bytes;
}

struct AgreementCase {
    const char* name;
    double toneHz;
    double amplitude;
    unsigned int frames;
    int channels;
    // Where the tone is placed, while first is the channel that is measured; they are separate so
    // that a row can differ in the two.
    int toneChannel;
    int first;
    unsigned int measuredHz;
};

class GoertzelAgreement : public testing::TestWithParam<AgreementCase> {};

TEST_P(GoertzelAgreement, MatchesTheDirectTransform) {
    const AgreementCase& c = GetParam();
    const Bytes bytes = SyntheticRecording(c.toneHz, c.amplitude, c.frames, c.channels, c.toneChannel);
    const auto length = static_cast<unsigned int>(bytes.size());
    const TonePower direct = MeasureTonePower(bytes.data(), length, c.channels, c.first, c.measuredHz);
    const TonePower goertzel = GoertzelTonePower(bytes.data(), length, c.channels, c.first, c.measuredHz);
    EXPECT_NEAR(static_cast<double>(goertzel.decibels), static_cast<double>(direct.decibels), 1e-6);
    // The ratio compares powers of any size on equal terms, but it needs a direct power above
    // zero, so a silent recording does not fit this table.
    EXPECT_NEAR(static_cast<double>(goertzel.power / direct.power), 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Goertzel, GoertzelAgreement,
                         testing::Values(AgreementCase{"ReferenceToneMono", 1000, 64, 11025, 1, 0, 0, 1000},
                                         AgreementCase{"ReferenceToneStereoLeft", 1000, 64, 11025, 2, 0, 0, 1000},
                                         AgreementCase{"ReferenceToneStereoRight", 1000, 40, 22050, 2, 1, 1, 1000},
                                         AgreementCase{"SecondHarmonicOfReference", 1000, 64, 11025, 1, 0, 0, 2000},
                                         AgreementCase{"OffBinTone", 940, 50, 22050, 1, 0, 0, 940},
                                         AgreementCase{"HighTone", 10000, 30, 11025, 1, 0, 0, 10000},
                                         AgreementCase{"LowTone", 500, 60, 11025, 2, 0, 0, 500}),
                         [](const testing::TestParamInfo<AgreementCase>& info) {
                             return std::string(info.param.name);
                         });

// Around 128 the samples are 1, -1, 1, -1. At half the sample rate the cosine alternates in the
// same way, so the sum is 4, the power 16 and the level 10 * log10(16) = 12.04 dB.
TEST(Goertzel, WorkedMonoExampleHasPowerSixteen) {
    const Bytes bytes{129, 127, 129, 127};
    const TonePower measured = GoertzelTonePower(bytes.data(), 4, 1, 0, 11025);
    EXPECT_NEAR(static_cast<double>(measured.power), 16.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(measured.decibels), 12.04, 0.005);
}

TEST(Goertzel, SilenceAndBadArgumentsGiveTheFloor) {
    const Bytes silence(4410, 128);
    EXPECT_EQ(GoertzelTonePower(silence.data(), 4410, 2, 1, 1000).decibels, silentToneLevel);
    // The null buffer comes with a length of 4410, so the length alone cannot tell the function
    // that there is nothing to read.
    EXPECT_EQ(GoertzelTonePower(nullptr, 4410, 1, 0, 1000).decibels, silentToneLevel);
    EXPECT_EQ(GoertzelTonePower(silence.data(), 4410, 0, 0, 1000).decibels, silentToneLevel);
    EXPECT_EQ(GoertzelTonePower(silence.data(), 4410, 1, -1, 1000).decibels, silentToneLevel);
}

}  // namespace
