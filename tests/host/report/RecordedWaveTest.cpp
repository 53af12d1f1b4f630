// Reading recordings back: the formats a recorder writes, and files that are none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/report/RecordedWave.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/host/report/ReportSamples.h"

namespace {

struct FormatCase {
    const char* name;
    int channels;
    int bits;
};

void PrintTo(const FormatCase& row, std::ostream* out) { *out << row.name; }

class RecordedWaveFormat : public ::testing::TestWithParam<FormatCase> {};

// Half a second at 22050 frames per second makes the 11025 frames expected, whatever the channel
// count, because a frame holds one sample of each channel.
TEST_P(RecordedWaveFormat, ReadsWhatSoxWrites) {
    TempDirectory directory;
    std::string path = directory.Path() + "/tone.wav";
    reportsamples::Synthesize(path, GetParam().channels, GetParam().bits, "0.5 sine 1000");
    std::optional<RecordedWave> wave = RecordedWave::Read(path);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->SampleRate(), 22050);
    EXPECT_EQ(wave->BitsPerSample(), GetParam().bits);
    EXPECT_EQ(wave->ChannelCount(), static_cast<std::size_t>(GetParam().channels));
    EXPECT_EQ(wave->FrameCount(), 11025u);
    // sox's sine swings evenly about zero in every channel, well inside full scale.
    for (std::size_t c = 0; c < wave->ChannelCount(); ++c) {
        auto [low, high] = std::minmax_element(wave->Channel(c).begin(), wave->Channel(c).end());
        EXPECT_GT(*high, 0.5) << "channel " << c;
        EXPECT_LE(*high, 1.0) << "channel " << c;
        // The trough must mirror the peak. The tolerance leaves room for the coarse steps of 8-bit
        // samples, about 1/128 or 0.008 of full scale.
        EXPECT_NEAR(*low, -*high, 0.02) << "channel " << c;
    }
    // Asking for the channel just past the last one gives an empty list, not an error.
    EXPECT_TRUE(wave->Channel(wave->ChannelCount()).empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordedWaveFormat,
                         ::testing::Values(FormatCase{"unsigned8mono", 1, 8}, FormatCase{"unsigned8stereo", 2, 8},
                                           FormatCase{"signed16mono", 1, 16}, FormatCase{"signed16stereo", 2, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordedWave, RefusesWhatIsNoPcmRecordedWave) {
    TempDirectory directory;
    std::string path = directory.Path() + "/tone.wav";
    reportsamples::Synthesize(path, 1, 8, "0.1 sine 1000");
    std::string good = reportsamples::ReadBytes(path);
    // The unchanged file has to parse first. Otherwise the refusals below would prove nothing
    // about the bytes changed in each copy.
    ASSERT_TRUE(RecordedWave::Parse(good));
    std::string notPcm = good;
    notPcm[20] = 3;  // format tag 3: floating point samples
    // The first 12 bytes are the RIFF header. Joining them directly to the data chunk drops the
    // format chunk between them.
    std::string noFormat = good.substr(0, 12) + good.substr(good.find("data"));
    // Channel counts at bytes 22 and 23: a planted header naming 65,535 made a line for each.
    std::string tooManyChannels = good;
    // The count is a 16-bit little-endian number, so both bytes at 0xff make 65535. In the mono
    // file the high byte is 0, so setting the low byte alone is enough for 9 and 8 below.
    tooManyChannels[22] = '\xff';
    tooManyChannels[23] = '\xff';
    std::string nineChannels = good;
    nineChannels[22] = 9;
    // Eight is the largest count accepted, so this copy and the one with nine pin the limit from
    // both sides.
    std::string eightChannels = good;
    eightChannels[22] = 8;
    std::optional<RecordedWave> eight = RecordedWave::Parse(eightChannels);
    ASSERT_TRUE(eight) << "eight channels are still read";
    EXPECT_EQ(eight->ChannelCount(), 8u);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"empty", ""},
                 {"text", "this is not a sound file at all"},
                 {"header only", good.substr(0, 12)},
                 {"not PCM", notPcm},
                 {"data before any format", noFormat},
                 {"65535 channels", tooManyChannels},
                 {"9 channels", nineChannels}};
    for (const auto& each : cases) EXPECT_FALSE(RecordedWave::Parse(each.bytes)) << each.what;
    EXPECT_FALSE(RecordedWave::Read(directory.Path() + "/missing.wav"));
}

TEST(RecordedWave, ReadsTheFramesThereAreWhenTheDataSizeOverstatesThem) {
    TempDirectory directory;
    std::string path = directory.Path() + "/tone.wav";
    reportsamples::Synthesize(path, 2, 8, "0.1 sine 1000");
    std::string bytes = reportsamples::ReadBytes(path);
    // The chunk's name and its size take 4 bytes each, so the first sample lies 8 bytes after the
    // start of "data".
    std::size_t dataAt = bytes.find("data") + 8;
    // The header still promises 2205 frames of 2 bytes, or 4410 bytes, but only 1000 remain. At
    // one byte for each of two channels that makes 500 frames.
    std::string cut = bytes.substr(0, dataAt + 1000);
    std::optional<RecordedWave> wave = RecordedWave::Parse(cut);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->FrameCount(), 500u);
}

}  // namespace
