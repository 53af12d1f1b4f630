// The station's fake "/dev/dsp" driven as a recorder drives it: each recording hears the
// reference of the player started for it, waiting for a player that starts late, and not at
// all when the run plays nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <linux/soundcard.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/hardware/FileDescriptor.h"
#include "tests/harness/PrivateMedia.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/SimulatedSoundCard.h"
#include "simulator/oss/OssStationBench.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ReferenceCase {
    const char* label;
    // The command announced before the recording; empty: none.
    const char* command;
    // The file a player is asked to play, and when; empty: no player.
    const char* played;
    int playerDelayMs;
    // The player starts before the command is announced.
    bool playerBeforeRun;
    const char* heard;
    int shortestWaitMs;
    int longestWaitMs;
};

void PrintTo(const ReferenceCase& row, std::ostream* out) { *out << row.label; }

const ReferenceCase referenceCases[] = {
    {"a player that starts late is waited for", R"(<runTest test="frequencyResponseTest"/>)", "1KM208L.WAV", 300, false,
     "1KM208L.WAV", 250, 4000},
    {"the microphone noise test plays nothing: no wait", R"(<runTest test="micNoiseTest"/>)", "", 0, false,
     "<nothing plays>", 0, 150},
    {"a run the bench was not told of waits briefly", "", "", 0, false, "<nothing plays>",
     static_cast<int>(StationDspSource::unknownBound.count()) - 20, 1500},
    {"the player of an earlier run is not this recording's", R"(<runTest test="micNoiseTest"/>)", "1KM208L.WAV", 0,
     true, "<nothing plays>", 0, 150},
    {"a reference that cannot be read plays nothing", R"(<runTest test="frequencyResponseTest"/>)", "missing.wav", 0,
     false, "missing.wav (cannot open ", 0, 4000},
};

class StationDspSourceBench : public ::testing::TestWithParam<ReferenceCase> {
protected:
    void SetUp() override {
        for (int channel = 0; channel < FakeMixer::channelCount; ++channel)
            mixer.SetLevel(channel, SimulatedSoundCard::restingLevel);
    }

    static void Play(const std::string& file) {
        std::string command = "play '" + file + "'";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
    }

    // One mono 8-bit recording of `frames` frames at 22050 Hz, as the recorder makes it.
    static std::vector<unsigned char> Record(std::size_t frames) {
        FileDescriptor fd(::open("/dev/dsp", O_RDONLY));
        EXPECT_TRUE(fd.IsOpen()) << errno;
        for (auto [request, value] : {std::pair<unsigned long, int>{SNDCTL_DSP_SETFMT, AFMT_U8},
                                      {SNDCTL_DSP_CHANNELS, 1},
                                      {SNDCTL_DSP_SPEED, 22050}}) {
            int word = value;
            EXPECT_EQ(::ioctl(fd.Get(), request, &word), 0) << errno;
        }
        std::vector<unsigned char> bytes(frames);
        std::size_t at = 0;
        while (at < bytes.size()) {
            ssize_t got = ::read(fd.Get(), bytes.data() + at, bytes.size() - at);
            if (got <= 0) break;
            at += static_cast<std::size_t>(got);
        }
        EXPECT_EQ(at, bytes.size());
        return bytes;
    }

    BenchTestbed bed;
    FakeMixer mixer{bed};
    SimulatedPorts ports{SimulatedPorts::Fixture::Indirect};
    FakePlayer player;
    PrivateMedia sounds;
    WorkingDirectory media{sounds.Path()};
    OssStationBench station{bed, mixer, ports, player};
};

TEST_P(StationDspSourceBench, HearsThePlayerOfThisRecording) {
    const ReferenceCase& row = GetParam();
    if (row.playerBeforeRun) {
        Play(row.played);
        ASSERT_TRUE(player.WaitForStarts(1, std::chrono::seconds(5)));
    }
    mixer.SetLevel(stationchannel::mic, 0x3232);
    station.BeforeCommand(row.command);
    std::thread late;
    if (*row.played && !row.playerBeforeRun)
        late = std::thread([&row] {
            std::this_thread::sleep_for(std::chrono::milliseconds(row.playerDelayMs));
            Play(row.played);
        });
    const Clock::time_point start = Clock::now();
    std::vector<unsigned char> bytes = Record(2205);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (late.joinable()) late.join();
    EXPECT_GE(waited, row.shortestWaitMs);
    EXPECT_LE(waited, row.longestWaitMs);
    std::vector<FinishedRecording> recordings = station.Recordings();
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].reference.rfind(row.heard, 0), 0u) << recordings[0].reference;
    EXPECT_EQ(recordings[0].frames, 2205u);
    // The reference files are tones of half full scale; nothing played leaves no peak.
    EXPECT_NEAR(recordings[0].referencePeak, std::string(row.heard) == row.played ? 0.5 : 0.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Players, StationDspSourceBench, ::testing::ValuesIn(referenceCases));

TEST_F(StationDspSourceBench, RendersTheReferenceThroughTheStation) {
    station.BeforeCommand(R"(<runTest test="frequencyResponseTest" RecSrc="SelectLine"/>)");
    mixer.SetLevel(stationchannel::line, 0x3232);
    // The recording source as the component's set-up leaves it: line-in alone.
    int mask = 1 << stationchannel::line;
    {
        FileDescriptor fd(::open("/dev/mixer", O_RDWR));
        ASSERT_TRUE(fd.IsOpen());
        ASSERT_EQ(::ioctl(fd.Get(), SOUND_MIXER_WRITE_RECSRC, &mask), 0);
    }
    Play("1KM208L.WAV");
    std::vector<unsigned char> bytes = Record(11025);
    long double c = 0, s = 0;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        c += (bytes[n] - 128) * std::cos(2 * M_PI * 1000 * n / 22050);
        s += (bytes[n] - 128) * std::sin(2 * M_PI * 1000 * n / 22050);
    }
    // Half-scale tone x pcm, vol and line-in at 50 percent over half a second
    // (simulator/station/README.md).
    EXPECT_NEAR(static_cast<double>(10 * std::log10(c * c + s * s)), 92.86, 0.1);
    std::vector<std::string> log = station.LogLines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "station cabled for frequencyResponseTest: line-out -> line");
    EXPECT_EQ(log[2].rfind("station recording 1KM208L.WAV: input line, 1 channel(s), 11025 frames, level ", 0), 0u)
        << log[2];
}

}  // namespace
