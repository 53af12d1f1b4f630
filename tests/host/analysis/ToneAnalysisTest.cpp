/*
 * Checks AnalyseTone against signals whose results can be worked out by hand. Tone builds one
 * second of a rounded sine, with optional harmonics or noise added before the rounding. The tests
 * pass such samples on with either the known frequency or std::nullopt, then compare frequency,
 * level, distortion, noise and glitches with the arithmetic. For glitches, a table row damages a
 * clean tone at a known time and names the kind expected there, so another kind of damage needs
 * only another row.
 */
#include "host/analysis/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int rate = 48000;

// One second of `amplitude` * sin at `frequency`, quantised to `bits`, with `extra` added to
// each sample before quantising.
std::vector<double> Tone(double frequency, double amplitude, int bits = 16,
                         const std::function<double(std::size_t)>& extra = nullptr, int sampleRate = rate) {
    std::vector<double> samples(static_cast<std::size_t>(sampleRate));
    // Steps per unit of amplitude: 32768 for 16 bits, so an amplitude of 0.5 spans 16384 steps.
    // Nothing clips values beyond full scale.
    const double steps = std::pow(2.0, bits - 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double value = amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / sampleRate);
        if (extra) value += extra(i);
        samples[i] = std::round(value * steps) / steps;
    }
    return samples;
}

TEST(ToneAnalysis, MeasuresAPureToneAsAes17Does) {
    ChannelAnalysis analysis = AnalyseTone(Tone(997, 0.5), rate, std::nullopt);
    ASSERT_TRUE(analysis.toneFound);
    EXPECT_NEAR(analysis.frequency, 997.0, 0.01);
    EXPECT_NEAR(analysis.levelDbfs, 20 * std::log10(0.5), 0.01);  // -6.02 dBFS
    ASSERT_TRUE(analysis.thdnDb && analysis.snrDb);
    // Steps of 1/32768 leave a rounding noise power of about step squared / 12 = 7.8e-11 against
    // the tone's 0.125, or -92 dB, so the bound has some 7 dB of room.
    EXPECT_LT(*analysis.thdnDb, -85);  // 16-bit rounding alone
    EXPECT_TRUE(analysis.glitches.empty());
}

TEST(ToneAnalysis, TakesTheHarmonicsIntoThdnAndLeavesThemOutOfTheNoise) {
    // A 2nd harmonic at 1 % of the tone: THD+N is -40 dB, the noise only the rounding's.
    ChannelAnalysis analysis = AnalyseTone(
        Tone(1000, 0.5, 16,
             [](std::size_t i) { return 0.005 * std::sin(2 * M_PI * 2000.0 * static_cast<double>(i) / rate); }),
        rate, 1000.0);
    ASSERT_TRUE(analysis.thdnDb && analysis.thdnPercent && analysis.snrDb);
    EXPECT_NEAR(*analysis.thdnDb, -40.0, 0.1);
    EXPECT_NEAR(*analysis.thdnPercent, 1.0, 0.01);
    // If the harmonic counted as noise, this would read about 40 dB, so the bound proves it was
    // left out.
    EXPECT_GT(*analysis.snrDb, 80);
}

TEST(ToneAnalysis, MeasuresTheNoiseWithinTheAudioBand) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.001);
    ChannelAnalysis analysis =
        AnalyseTone(Tone(1000, 0.5, 24, [&](std::size_t) { return noise(random); }), rate, 1000.0);
    // White noise of 0.001 RMS, of which 20 Hz .. 20 kHz holds (20000 - 20) / 24000.
    const double bandPower = 1e-6 * (20000.0 - 20.0) / 24000.0;
    ASSERT_TRUE(analysis.snrDb);
    // The tone's power is 0.5 squared / 2 = 0.125 and the band holds 8.3e-7 of noise, which gives
    // about 51.8 dB.
    EXPECT_NEAR(*analysis.snrDb, 10 * std::log10(0.125 / bandPower), 0.3);
    // The factor 2 refers the power to a full-scale sine, whose own power is 1/2 and which reads 0
    // dBFS; here about -57.8 dBFS.
    EXPECT_NEAR(analysis.noiseFloorDbfs, 10 * std::log10(2 * bandPower), 0.3);
}

TEST(ToneAnalysis, EightBitRoundingCapsThdnNearMinus40dB) {
    ChannelAnalysis analysis = AnalyseTone(Tone(1000, 0.5, 8, nullptr, 22050), 22050, 1000.0);
    ASSERT_TRUE(analysis.thdnDb);
    // With steps of 1/128 the rounding noise is about 5.1e-6 against 0.125, close to -44 dB,
    // inside both bounds.
    EXPECT_GT(*analysis.thdnDb, -50);
    EXPECT_LT(*analysis.thdnDb, -35);
}

TEST(ToneAnalysis, FindsNoToneInSilenceOrNoise) {
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 0.1);
    std::vector<double> hiss(rate);
    for (double& sample : hiss) sample = noise(random);
    for (const std::vector<double>& samples : {std::vector<double>(rate, 0.0), hiss, std::vector<double>()}) {
        ChannelAnalysis analysis = AnalyseTone(samples, rate, std::nullopt);
        EXPECT_FALSE(analysis.toneFound);
        EXPECT_FALSE(analysis.thdnDb);
        EXPECT_TRUE(analysis.glitches.empty());
    }
}

struct GlitchCase {
    const char* name;
    std::function<void(std::vector<double>&)> damage;
    Glitch::Kind kind;
    double seconds;
    // The whole recording's level stays that of the clean tone.
    bool levelKept = true;
};

void PrintTo(const GlitchCase& row, std::ostream* out) { *out << row.name; }

std::string Described(const std::vector<Glitch>& glitches) {
    std::string text;
    for (const Glitch& glitch : glitches)
        text += std::string(GlitchKindName(glitch.kind)) + "@" + std::to_string(glitch.seconds) + " ";
    return text;
}

class ToneGlitches : public testing::TestWithParam<GlitchCase> {};

TEST_P(ToneGlitches, AreFoundWhereTheyAreAndNamed) {
    std::vector<double> samples = Tone(1000, 0.5);
    GetParam().damage(samples);
    ChannelAnalysis analysis = AnalyseTone(samples, rate, 1000.0);
    // Has to stop the test on a mismatch, since the lines below read the first element.
    ASSERT_EQ(analysis.glitches.size(), 1u) << Described(analysis.glitches);
    EXPECT_EQ(analysis.glitches[0].kind, GetParam().kind) << GlitchKindName(analysis.glitches[0].kind);
    EXPECT_NEAR(analysis.glitches[0].seconds, GetParam().seconds, 0.003);
    // A dropout of 10 ms changes the level by less than 0.1 dB, as a click or a short burst do:
    // the level alone misses them.
    if (GetParam().levelKept) {
        // Zeroing 480 of 48000 frames takes 1 % away: -0.04 dB by power, -0.09 dB by amplitude,
        // both within the tolerance.
        EXPECT_NEAR(analysis.levelDbfs, 20 * std::log10(0.5), 0.1);
    }
}

std::size_t At(double seconds) { return static_cast<std::size_t>(seconds * rate); }

// The splice row gives up the level check: a single sine fitted over the whole second sees 0.7 and
// 0.3 of the tone at right angles, which add up to only 0.76 of its amplitude.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToneGlitches,
    testing::Values(
        GlitchCase{"dropout", [](std::vector<double>& s) { std::fill(s.begin() + At(0.5), s.begin() + At(0.51), 0.0); },
                   Glitch::Kind::Dropout, 0.5},
        GlitchCase{"click", [](std::vector<double>& s) { s[At(0.3)] += 0.4; }, Glitch::Kind::Click, 0.3},
        GlitchCase{"splice",
                   [](std::vector<double>& s) {
                       // From 0.7 s the tone goes on a quarter period late, as after a lost stretch.
                       for (std::size_t i = At(0.7); i < s.size(); ++i)
                           s[i] = 0.5 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / rate - M_PI / 2);
                   },
                   Glitch::Kind::Discontinuity, 0.7, false},
        GlitchCase{"burst",
                   [](std::vector<double>& s) {
                       std::mt19937 random(5);
                       std::normal_distribution<double> noise(0.0, 0.05);
                       for (std::size_t i = At(0.4); i < At(0.42); ++i) s[i] += noise(random);
                   },
                   Glitch::Kind::Burst, 0.4}),
    [](const testing::TestParamInfo<GlitchCase>& info) { return std::string(info.param.name); });

TEST(ToneAnalysis, AcceptsAToneWhateverItsFrequency) {
    // At 18000 Hz a period is under three samples, so neighbouring samples of a clean tone differ
    // widely; that must not pass for a click.
    for (double frequency : {100.0, 440.0, 2500.0, 10000.0, 18000.0}) {
        ChannelAnalysis analysis = AnalyseTone(Tone(frequency, 0.25), rate, std::nullopt);
        EXPECT_NEAR(analysis.frequency, frequency, 0.05) << frequency;
        EXPECT_NEAR(analysis.levelDbfs, 20 * std::log10(0.25), 0.02) << frequency;
        EXPECT_TRUE(analysis.glitches.empty()) << frequency << ": " << Described(analysis.glitches);
    }
}

}  // namespace
