/*
 * Feeds the WAV decoder byte images built in memory and checks the samples, or the exact error
 * text, that come back. Wav() assembles a complete file from its format fields and raw data, using
 * Put for little-endian numbers and PutText for chunk names. The same builder serves good files
 * and bad ones, so a rejected file is well formed apart from the field under test. The last test
 * goes through ReadWavFile to cover a path that cannot be opened.
 */
#include "simulator/station/WavReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Appends the low bytes of the value, least significant first, as RIFF stores numbers: 22050 is
// 0x5622, so four bytes come out as 22 56 00 00. The size must not exceed 4, because the shift
// would then reach the width of the value.
void Put(std::vector<unsigned char>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutText(std::vector<unsigned char>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A WAV file as a writer would make it, with an extra chunk before the data.
std::vector<unsigned char> Wav(int format, int channels, int rate, int bits, const std::vector<unsigned char>& data) {
    // The body is built first because the RIFF header in front of it holds its length.
    std::vector<unsigned char> body;
    PutText(body, "WAVE");
    PutText(body, "fmt ");
    Put(body, 16, 4);
    Put(body, static_cast<std::uint32_t>(format), 2);
    Put(body, static_cast<std::uint32_t>(channels), 2);
    Put(body, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second: 22050 frames of two 8-bit channels give 44100.
    Put(body, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    Put(body, static_cast<std::uint32_t>(channels * bits / 8), 2);
    Put(body, static_cast<std::uint32_t>(bits), 2);
    PutText(body, "LIST");
    // The size counts the three text bytes but not the pad byte. A reader that skips exactly three
    // bytes lands on the pad and misses the data chunk.
    Put(body, 3, 4);
    PutText(body, "abc");
    body.push_back(0);  // chunks are padded to even sizes
    PutText(body, "data");
    Put(body, static_cast<std::uint32_t>(data.size()), 4);
    body.insert(body.end(), data.begin(), data.end());
    std::vector<unsigned char> file;
    PutText(file, "RIFF");
    Put(file, static_cast<std::uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(WavReader, EightBitStereoBecomesFullScaleSamples) {
    std::optional<ReferenceSignal> signal = DecodeWav(Wav(1, 2, 22050, 8, {128, 192, 64, 0}));
    ASSERT_TRUE(signal.has_value());
    EXPECT_EQ(signal->channels, 2);
    EXPECT_EQ(signal->rate, 22050);
    // Eight-bit WAV samples are unsigned around 128, so 192 becomes (192 - 128) / 128 = 0.5 and 0
    // becomes -1. Four samples in two channels make the two frames checked below.
    EXPECT_EQ(signal->samples, (std::vector<float>{0.0f, 0.5f, -0.5f, -1.0f}));
    EXPECT_EQ(signal->Frames(), 2u);
}

TEST(WavReader, SixteenBitMonoAndAnUnevenTailFrame) {
    // 0x4000, 0x8000 and a lone odd byte that makes no sample.
    std::optional<ReferenceSignal> signal = DecodeWav(Wav(1, 1, 44100, 16, {0x00, 0x40, 0x00, 0x80, 0x11}));
    ASSERT_TRUE(signal.has_value());
    EXPECT_EQ(signal->rate, 44100);
    // Low byte first, 00 40 is 16384 / 32768 = 0.5 and 00 80 is -32768, which gives -1. The fifth
    // byte is dropped without failing the file.
    EXPECT_EQ(signal->samples, (std::vector<float>{0.5f, -1.0f}));
}

struct BadCase {
    const char* label;
    std::vector<unsigned char> bytes;
    const char* error;
};

void PrintTo(const BadCase& row, std::ostream* out) { *out << row.label; }

class WavReaderRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(WavReaderRejects, WithTheReason) {
    std::string error;
    EXPECT_FALSE(DecodeWav(GetParam().bytes, &error).has_value());
    EXPECT_EQ(error, GetParam().error);
}

// The header-only row is written by hand because Wav() cannot leave out the format chunk; its size
// of 4 covers just the word WAVE.
INSTANTIATE_TEST_SUITE_P(
    Files, WavReaderRejects,
    ::testing::Values(BadCase{"empty", {}, "not a RIFF WAVE file"},
                      BadCase{"floating point", Wav(3, 1, 22050, 32, {0, 0, 0, 0}), "not 8- or 16-bit PCM"},
                      BadCase{"24-bit", Wav(1, 1, 22050, 24, {0, 0, 0}), "not 8- or 16-bit PCM"},
                      BadCase{"no channels", Wav(1, 0, 22050, 8, {0}), "no channels or no rate"},
                      BadCase{"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no format chunk"}));

TEST(WavReader, AMissingFileSaysSo) {
    std::string error;
    EXPECT_FALSE(ReadWavFile("/nonexistent/tone.wav", &error).has_value());
    EXPECT_EQ(error, "cannot open /nonexistent/tone.wav");
}

}  // namespace
