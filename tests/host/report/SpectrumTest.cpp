// The spectrum behind the report's pictures: where a tone lies, and how loud it and its
// second harmonic are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/report/RecordedWave.h"
#include "host/report/Spectrum.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/host/report/ReportSamples.h"

namespace {

// The parameter is the tone's frequency in Hz.
class SpectrumOfSoxTone : public ::testing::TestWithParam<unsigned> {};

// 8-bit files, as the component records them, at each reference tone: the tone's level is
// its amplitude relative to full scale.
TEST_P(SpectrumOfSoxTone, PeaksAtTheToneAtItsAmplitude) {
    TempDirectory directory;
    std::string path = directory.Path() + "/tone.wav";
    // Half a second at 22050 Hz gives the 11025 samples that the bin width and the number of
    // levels below rest on.
    reportsamples::Synthesize(path, 1, 8, "0.5 sine " + std::to_string(GetParam()));
    std::optional<RecordedWave> wave = RecordedWave::Read(path);
    // The wave is dereferenced from here on, so a file that could not be read has to end the test.
    ASSERT_TRUE(wave);
    Spectrum spectrum(wave->Channel(0), wave->SampleRate());
    EXPECT_DOUBLE_EQ(spectrum.BinWidth(), 2.0);  // 22050 Hz over 11025 samples
    // Bins run from 0 Hz up to half the rate: 11025 / 2 is 5512 in whole numbers, plus the bin at
    // 0 makes 5513.
    EXPECT_EQ(spectrum.Levels().size(), 11025u / 2 + 1);
    EXPECT_NEAR(spectrum.PeakFrequency(1, 11025), GetParam(), spectrum.BinWidth());
    // The expected level comes from the largest sample in the file, so the test need not know how
    // loud sox makes its tone.
    double amplitude = *std::max_element(wave->Channel(0).begin(), wave->Channel(0).end());
    EXPECT_NEAR(spectrum.LevelNear(GetParam(), 2 * spectrum.BinWidth()), 20 * std::log10(amplitude), 0.5);
}

// Each tone lies below 11025 Hz, half the sample rate, above which it could not be recorded.
INSTANTIATE_TEST_SUITE_P(ReferenceTones, SpectrumOfSoxTone, ::testing::Values(500u, 1000u, 2500u, 5000u, 10000u));

TEST(Spectrum, TellsTheSecondHarmonicByItsDistanceFromTheTone) {
    const struct {
        double tone;
        double harmonic;
    } cases[] = {{0.5, 0.05}, {0.25, 0.0025}, {0.8, 0.4}};
    for (const auto& each : cases) {
        Spectrum spectrum(reportsamples::Tone(1000, each.tone, each.harmonic, 22050, 0.5), 22050);
        // The distance in dB follows from the ratio of the amplitudes: 0.5 over 0.05 is 20 dB,
        // 0.25 over 0.0025 is 40 dB and 0.8 over 0.4 about 6 dB.
        double expected = 20 * std::log10(each.tone / each.harmonic);
        double measured = spectrum.LevelNear(1000, 4) - spectrum.LevelNear(2000, 4);
        EXPECT_NEAR(measured, expected, 0.5) << each.tone << " over " << each.harmonic;
        EXPECT_NEAR(spectrum.LevelNear(1000, 4), 20 * std::log10(each.tone), 0.5);
    }
}

// Silence still has levels, each exactly the floor, where the logarithm of zero would give minus
// infinity. A single sample or a rate of 0 gives no levels at all, and the peak of an empty signal
// is 0.
TEST(Spectrum, SilenceAndTooLittleSignalStayAtTheFloor) {
    Spectrum silence(std::vector<double>(4410, 0.0), 22050);
    ASSERT_FALSE(silence.Levels().empty());
    for (double level : silence.Levels()) EXPECT_EQ(level, Spectrum::floorDb);
    EXPECT_TRUE(Spectrum(std::vector<double>(1, 0.5), 22050).Levels().empty());
    EXPECT_TRUE(Spectrum(std::vector<double>(100, 0.5), 0).Levels().empty());
    EXPECT_EQ(Spectrum(std::vector<double>(), 22050).PeakFrequency(1, 11025), 0.0);
}

}  // namespace
