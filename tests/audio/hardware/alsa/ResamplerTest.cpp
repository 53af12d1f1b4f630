#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/hardware/alsa/Resampler.h"

namespace {

std::vector<float> Tone(double frequency, int rate, int frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        samples[static_cast<std::size_t>(n)] = 0.5f * static_cast<float>(std::sin(2 * M_PI * frequency * n / rate));
    return samples;
}

// The tone's amplitude over the middle of the signal (away from the converter's edges).
double Amplitude(const std::vector<float>& samples, double frequency, int rate) {
    // The middle half of 22050 samples is 11025, which holds whole cycles of the tones used: 250
    // at 500 Hz.
    const std::size_t begin = samples.size() / 4, end = 3 * samples.size() / 4;
    // Correlating with both cosine and sine makes the result independent of phase, so a delay in
    // the converter does not count as loss.
    double c = 0, s = 0;
    for (std::size_t n = begin; n < end; ++n) {
        c += samples[n] * std::cos(2 * M_PI * frequency * static_cast<double>(n) / rate);
        s += samples[n] * std::sin(2 * M_PI * frequency * static_cast<double>(n) / rate);
    }
    // A 0.5 tone sums to 0.5 * 11025 / 2; doubling and dividing by the count gives 0.5 again.
    return 2 * std::sqrt(c * c + s * s) / static_cast<double>(end - begin);
}

}  // namespace

// The recording rate to the rates cards run at and back, as a recording on such a card goes.
TEST(Resampler, KeepsTonesUpTo10kHzWithinOneDecibelOverTheRoundTrip) {
    for (int cardRate : {44100, 48000, 96000})
        for (double frequency : {500.0, 1000.0, 5000.0, 10000.0}) {
            std::vector<float> tone = Tone(frequency, 22050, 22050);
            std::vector<float> back = Resample(Resample(tone, 1, 22050, cardRate), 1, cardRate, 22050);
            // Rounding in two conversions may shift the length by a frame or two.
            ASSERT_NEAR(static_cast<double>(back.size()), 22050.0, 2.0) << cardRate;
            double lossDb = 20 * std::log10(Amplitude(back, frequency, 22050) / Amplitude(tone, frequency, 22050));
            EXPECT_NEAR(lossDb, 0.0, 1.0) << frequency << " Hz through " << cardRate << " Hz";
            // What the converter is chosen for: better than a tenth of a dB here.
            EXPECT_NEAR(lossDb, 0.0, 0.1) << frequency << " Hz through " << cardRate << " Hz";
        }
}

// The frequency response test's highest tone on a card at 48000 Hz: played from its 22050 Hz file
// and recorded back to 22050 Hz, each conversion keeps it within half a dB of its level, on both
// channels, as it keeps 1 kHz.
TEST(Resampler, Keeps10kHzWithinHalfADecibelEachWayAt48kHz) {
    struct Way {
        int from;
        int to;
    };
    for (const Way way : {Way{22050, 48000}, Way{48000, 22050}})
        for (double frequency : {1000.0, 10000.0}) {
            std::vector<float> stereo;
            for (float sample : Tone(frequency, way.from, way.from)) stereo.insert(stereo.end(), {sample, sample});
            const std::vector<float> converted = Resample(stereo, 2, way.from, way.to);
            ASSERT_NEAR(static_cast<double>(converted.size()), 2.0 * way.to, 4.0);
            for (int channel : {0, 1}) {
                std::vector<float> side;
                for (std::size_t i = static_cast<std::size_t>(channel); i < converted.size(); i += 2)
                    side.push_back(converted[i]);
                const double lossDb = 20 * std::log10(Amplitude(side, frequency, way.to) / 0.5);
                EXPECT_NEAR(lossDb, 0.0, 0.5)
                    << frequency << " Hz, " << way.from << " to " << way.to << " Hz, channel " << channel;
            }
        }
}

// A 48000 Hz recording holds what lies between 11025 and 24000 Hz too (the second and third
// harmonics of a loud tone, the hiss): brought down to 22050 Hz it must not fold back onto the
// tones the tests measure. Each tone above the new Nyquist frequency would land at 22050 Hz
// less itself.
TEST(Resampler, FoldsNothingAboveTheRecordingsNyquistFrequencyBackIntoIt) {
    for (double frequency : {12050.0, 15000.0, 20000.0}) {
        const std::vector<float> converted = Resample(Tone(frequency, 48000, 48000), 1, 48000, 22050);
        const double image = 22050.0 - frequency;
        const double levelDb = 20 * std::log10(Amplitude(converted, image, 22050) / 0.5 + 1e-12);
        EXPECT_LT(levelDb, -100.0) << frequency << " Hz folded back to " << image << " Hz";
    }
}

TEST(Resampler, KeepsTheChannelsApart) {
    std::vector<float> stereo;
    for (int n = 0; n < 4410; ++n) {
        stereo.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * 1000 * n / 22050.0)));
        stereo.push_back(0.0f);
    }
    std::vector<float> up = Resample(stereo, 2, 22050, 48000);
    // 4410 frames are 0.2 s, or 9600 frames and 19200 samples at 48000 Hz.
    ASSERT_GT(up.size(), 19000u);
    double left = 0, right = 0;
    for (std::size_t i = 0; i + 1 < up.size(); i += 2) {
        left = std::max(left, std::fabs(static_cast<double>(up[i])));
        right = std::max(right, std::fabs(static_cast<double>(up[i + 1])));
    }
    EXPECT_NEAR(left, 0.5, 0.05);
    // The right channel went in silent, so whatever is found here leaked from the left.
    EXPECT_LT(right, 0.001);
}

TEST(Resampler, GivesTheSamplesBackAtTheSameRateAndNothingForNothing) {
    std::vector<float> tone = Tone(1000, 22050, 100);
    // Compared exactly: equal rates must not filter the samples.
    EXPECT_EQ(Resample(tone, 1, 22050, 22050), tone);
    EXPECT_TRUE(Resample({}, 1, 22050, 48000).empty());
    // Zero channels make no frames, so the result is empty even though samples were passed.
    EXPECT_TRUE(Resample(tone, 0, 22050, 48000).empty());
}

// A player converts a long sound a piece at a time: the pieces join into the sound converted at
// once, frame for frame, whatever the pieces' sizes.
TEST(StreamResampler, GivesInPiecesWhatTheWholeConversionGives) {
    const std::vector<float> tone = Tone(1000.0, 22050, 22050);
    for (int cardRate : {22050, 44100, 48000}) {
        const std::vector<float> whole = Resample(tone, 1, 22050, cardRate);
        for (std::size_t pieceFrames : {std::size_t{1000}, std::size_t{16384}, tone.size()}) {
            StreamResampler converter(1, 22050, cardRate);
            std::vector<float> joined;
            for (std::size_t at = 0; at < tone.size(); at += pieceFrames) {
                const std::size_t end = std::min(tone.size(), at + pieceFrames);
                const std::vector<float> piece(tone.begin() + static_cast<long>(at),
                                               tone.begin() + static_cast<long>(end));
                const std::vector<float> out = converter.Convert(piece, end == tone.size());
                joined.insert(joined.end(), out.begin(), out.end());
            }
            ASSERT_EQ(joined.size(), whole.size()) << cardRate << " Hz in pieces of " << pieceFrames;
            for (std::size_t n = 0; n < whole.size(); ++n)
                ASSERT_NEAR(joined[n], whole[n], 1e-4) << "frame " << n << " at " << cardRate << " Hz";
        }
    }
}
