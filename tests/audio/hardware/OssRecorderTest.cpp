// The sound card's recorder on the bench's fake "/dev/dsp": what it asks the driver for, what
// it makes of what the driver grants and of a device that fails, the file it leaves, and the
// player it stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <linux/soundcard.h>
#include <optional>
#include <ostream>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "audio/hardware/SoundCard.h"
#include "audio/hardware/WaveFile.h"
#include "common/VokError.h"
#include "test/RunCancelMark.h"
#include "tests/harness/BenchFixture.h"
#include "tests/harness/DroppedFileOverride.h"
#include "simulator/machine/TempDirectory.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr char recordingFile[] = "tempfile.wav";
// Upper limit for waits on the player and the device. A wait that succeeds returns without using
// it up, so it can be generous.
constexpr std::chrono::milliseconds bound{5000};

// A byte pattern no silence or fixed value could pass for: every byte served differs from its
// neighbour and the pattern does not repeat at any frame size.
class RampSource : public DspCaptureSource {
public:
    std::size_t Read(const DspFormat&, unsigned char* buffer, std::size_t bytes) override {
        // The bytes start 3, 10, 17. Since 7 and 251 share no factor, the pattern repeats only
        // after 251 bytes, so a lost, doubled or shifted piece shows up in a comparison.
        for (std::size_t i = 0; i < bytes; ++i) buffer[i] = static_cast<unsigned char>((position++ * 7 + 3) % 251);
        return bytes;
    }

private:
    // Kept across calls, so the pattern runs on unbroken however the recorder divides its reads.
    std::size_t position = 0;
};

// What soxi reports of a file (its -r, -c, -b or -s value); empty when it cannot read it.
std::string Soxi(const std::string& flag, const std::string& path) {
    std::string command = "soxi " + flag + " '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[128] = {};
    // Only the first line of output is taken. With no output fgets returns null and the value
    // stays empty, which is how an unreadable file shows.
    std::string value = std::fgets(line, sizeof line, pipe) ? line : "";
    ::pclose(pipe);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
}

}  // namespace

class RecorderBench : public BenchFixture {
protected:
    void SetUp() override {
        BenchFixture::SetUp();
        dsp = &AddDsp();
        FakePlayer::Options playing;
        // The tone must not end by itself, or an empty LeftoverPids would not prove that the
        // recorder stopped it.
        playing.untilKilled = true;
        player = &AddPlayer(playing);
        // The recording is named without a directory, so it lands in whatever directory is
        // current.
        here = std::make_unique<WorkingDirectory>(scratch.Path());
    }

    void TearDown() override {
        // No recording, whatever became of it, leaves its tone playing or its device open.
        EXPECT_THAT(player->LeftoverPids(), IsEmpty());
        EXPECT_TRUE(dsp->WaitUntilClosed(bound));
        // A close umockdev tells of later still ends a recording on the installed source.
        dsp->SetSource(nullptr);
        here.reset();
    }

    // Starts the reference tone as the loopback tests do, without waiting for it.
    void StartTone() {
        card.WavePlay("1KM208L.WAV", false);
        // A failed ASSERT returns only from this helper. The calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(player->WaitForStarts(1, bound));
    }

    bool Fetch(unsigned char*& data, unsigned int& size) {
        // FillWaveDataPtr is given a modifiable name, so the constant is copied. sizeof counts the
        // terminating null, which has to come along.
        std::vector<char> name(recordingFile, recordingFile + sizeof recordingFile);
        return card.FillWaveDataPtr(&data, &size, name.data());
    }

    std::string RecordingPath() const { return scratch.Path() + "/" + recordingFile; }

    SoundCard card{"Audio1"};
    FakeDsp* dsp = nullptr;
    FakePlayer* player = nullptr;
    TempDirectory scratch;
    // Held by pointer so that the change of directory begins in SetUp and ends in TearDown, before
    // scratch is destroyed.
    std::unique_ptr<WorkingDirectory> here;
};

struct FormatCase {
    const char* name;
    bool stereo;
    int milliseconds;
};

class RecorderFormat : public RecorderBench, public testing::WithParamInterface<FormatCase> {
protected:
    // Outlives TearDown, which takes it out of the fake "/dev/dsp".
    RampSource ramp;
};

TEST_P(RecorderFormat, AsksForEightBitsTheChannelsAnd22050HzAndKeepsWhatWasRead) {
    const FormatCase& c = GetParam();
    dsp->SetSource(&ramp);
    StartTone();
    card.WaveRecord(recordingFile, c.milliseconds, c.stereo);

    int channels = c.stereo ? 2 : 1;
    ASSERT_TRUE(dsp->WaitUntilClosed(bound));
    EXPECT_THAT(dsp->Requests(), ElementsAre("open", "setfmt 0x8 -> 0x8",
                                             "channels " + std::to_string(channels) + " -> " + std::to_string(channels),
                                             "speed 22050 -> 22050", "close"));
    unsigned char* data = nullptr;
    unsigned int size = 0;
    ASSERT_TRUE(Fetch(data, size));
    std::size_t frames = static_cast<std::size_t>(c.milliseconds) * 22050 / 1000;
    ASSERT_EQ(size, frames * channels);
    std::vector<unsigned char> served = dsp->Served();
    EXPECT_EQ(std::vector<unsigned char>(data, data + size), served);
    EXPECT_THAT(player->LeftoverPids(), IsEmpty()) << "the tone stops with the recording";

    // The file is one any WAV reader takes, with the same samples.
    EXPECT_EQ(Soxi("-r", RecordingPath()), "22050");
    EXPECT_EQ(Soxi("-c", RecordingPath()), std::to_string(channels));
    EXPECT_EQ(Soxi("-b", RecordingPath()), "8");
    EXPECT_EQ(Soxi("-s", RecordingPath()), std::to_string(frames));
    std::optional<WaveFile> file = WaveFile::Read(RecordingPath());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Samples(), served);
    EXPECT_THAT(FileNames(scratch.Path()), ElementsAre(recordingFile)) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Formats, RecorderFormat,
                         testing::Values(FormatCase{"MonoHalfSecond", false, 500},
                                         FormatCase{"StereoHalfSecond", true, 500},
                                         FormatCase{"MonoFiveSeconds", false, 5000},
                                         FormatCase{"StereoOddFrameCount", true, 1}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// One way for a recording to fail, with the three error texts expected of it. The fault is a plain
// function pointer, which the lambdas in the table convert to because they capture nothing.
struct FailureCase {
    const char* name;
    void (*fault)(FakeDsp&);
    bool withoutFileOverride;  // the recording thread is refused as any user would be
    const char* description;
    const char* text;    // in the second text
    const char* detail;  // the third text, exactly
};

// Without these overloads GoogleTest would print a parameter as its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class RecorderFailure : public RecorderBench, public testing::WithParamInterface<FailureCase> {};

TEST_P(RecorderFailure, RaisesTheReasonAndLeavesNoRecordingBehind) {
    const FailureCase& c = GetParam();
    // Set before recording starts, since the recorder meets some of these faults while it is still
    // setting up the device.
    c.fault(*dsp);
    // A recording of an earlier run must not be taken for this one.
    scratch.WriteFile(recordingFile, WaveFile(1, 22050, std::vector<unsigned char>(100, 200)).Encode());
    unsigned char* data = nullptr;
    unsigned int size = 0;
    StartTone();
    try {
        // Lives inside the try block, so it is undone during unwinding, before the handler and the
        // directory checks run. Being optional, it takes effect only for the rows that ask for it.
        std::optional<DroppedFileOverride> anyUser;
        if (c.withoutFileOverride) anyUser.emplace();
        card.WaveRecord(recordingFile, 500, true);
        ADD_FAILURE() << "the recording succeeded";
    } catch (const VokError& error) {
        EXPECT_STREQ(error.what(), c.description);
        EXPECT_THAT(error.GetText2(), HasSubstr(c.text));
        // Compared exactly, unlike the second text, so rows without a system error or byte count
        // expect it to be empty.
        EXPECT_EQ(error.GetText3(), c.detail);
    }
    // Empty means that the planted older recording is gone as well, not just that no new one was
    // written.
    EXPECT_THAT(FileNames(scratch.Path()), IsEmpty());
    EXPECT_FALSE(Fetch(data, size));
    EXPECT_THAT(player->LeftoverPids(), IsEmpty()) << "the tone stops with the failed recording";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecorderFailure,
    testing::Values(FailureCase{"GrantsSixteenBits", [](FakeDsp& d) { d.GrantSampleFormat(AFMT_S16_LE); }, false,
                                "Recording format not supported",
                                "granted 16-bit signed little-endian (AFMT_S16_LE) for 8-bit unsigned (AFMT_U8)", ""},
                    FailureCase{"GrantsOneChannel", [](FakeDsp& d) { d.GrantChannels(1); }, false,
                                "Recording format not supported", "granted 1 channels for 2", ""},
                    FailureCase{"Grants48000Hz", [](FakeDsp& d) { d.GrantRate(48000); }, false,
                                "Recording format not supported", "granted 48000 Hz for 22050 Hz", ""},
                    FailureCase{"Busy", [](FakeDsp& d) { d.SetBusy(true); }, false,
                                "Cannot set up the sound device for recording", "/dev/dsp SNDCTL_DSP_SETFMT",
                                "Device or resource busy"},
                    FailureCase{"NoPermission", [](FakeDsp& d) { d.DenyAccess(); }, true,
                                "Cannot open the sound device for recording", "/dev/dsp", "Permission denied"},
                    FailureCase{"ShortRead", [](FakeDsp& d) { d.EndDataAfter(10000); }, false, "Recording ended early",
                                "/dev/dsp", "10000 of 22050 bytes read"},
                    FailureCase{"ReadError", [](FakeDsp& d) { d.FailReadsAfter(3000, EIO); }, false, "Recording failed",
                                "/dev/dsp", "Input/output error (3000 of 22050 bytes read)"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(RecorderBench, ACancelStopsTheRecordingPromptlyAndLeavesNoFile) {
    dsp->SetRealTimePacing(true);
    StartTone();
    std::atomic<bool> canceled{false};
    std::size_t servedAtCancel = 0;
    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        canceled = true;
        servedAtCancel = dsp->Served().size();
    });
    std::string description;
    {
        RunCancelMark mark(canceled);
        try {
            card.WaveRecord(recordingFile, 4000, true);
        } catch (const VokError& error) {
            description = error.what();
        }
    }
    host.join();
    EXPECT_EQ(description, "Cancel");
    // Measured in what the paced device served rather than by the wall clock, which a busy
    // machine stretches: after the cancel the read under way ends and no other begins (a read
    // is 20 ms, 882 bytes of 8-bit stereo; the four seconds are 176,400).
    EXPECT_LE(dsp->Served().size() - servedAtCancel, 2u * 882) << "a four-second recording stops soon after";
    EXPECT_THAT(FileNames(scratch.Path()), IsEmpty());
    unsigned char* data = nullptr;
    unsigned int size = 0;
    EXPECT_FALSE(Fetch(data, size));
}

namespace {

// Passed to the recording thread by address. It lives on the test's stack, which is sound because
// the test joins the thread before returning.
struct CancelledRecording {
    SoundCard* card;
    std::atomic<bool> reading{false};
};

void* RecordUntilCancelled(void* argument) {
    auto* recording = static_cast<CancelledRecording*>(argument);
    // Set just before the call, so it tells that the thread is running, not that the device is
    // already being read.
    recording->reading = true;
    recording->card->WaveRecord(recordingFile, 4000, false);
    return nullptr;
}

}  // namespace

TEST_F(RecorderBench, ACancelledHostThreadUnwindsWithoutFilePlayerOrOpenDevice) {
    dsp->SetRealTimePacing(true);
    StartTone();
    CancelledRecording recording{&card};
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, &RecordUntilCancelled, &recording), 0);
    while (!recording.reading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Gives the thread time to get from the flag into the recording itself. 200 ms is well short
    // of the four seconds it lasts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Only requests the end. With the default deferred type the thread stops at its next
    // cancellation point, and the stack is then unwound.
    pthread_cancel(thread);
    void* result = nullptr;
    pthread_join(thread, &result);
    // A recording that ran to its end would have returned nullptr, so this value proves the thread
    // was cancelled.
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_THAT(FileNames(scratch.Path()), IsEmpty());
    EXPECT_THAT(player->LeftoverPids(), IsEmpty());
    EXPECT_TRUE(dsp->WaitUntilClosed(bound));
}

// Without "/dev/dsp" the card cannot record, as on the machines here.
class NoRecorderBench : public BenchFixture {};

// The tone is already playing when the recorder finds no device, so this failure too has to stop
// the player. The error names the function in its second text and leaves the third empty.
TEST_F(NoRecorderBench, WaveRecordRaisesFunctionNotImplementedAndWritesNothing) {
    FakePlayer::Options playing;
    playing.untilKilled = true;
    FakePlayer& player = AddPlayer(playing);
    TempDirectory scratch;
    WorkingDirectory here(scratch.Path());
    SoundCard card("Audio1");
    card.WavePlay("1KM208L.WAV", false);
    ASSERT_TRUE(player.WaitForStarts(1, bound));
    try {
        card.WaveRecord(recordingFile, 500, false);
        // Reached only if WaveRecord returns without throwing, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "recorded without a device";
    } catch (const VokError& error) {
        EXPECT_STREQ(error.what(), "Function not implemented");
        EXPECT_EQ(error.GetText2(), "Soundcard::WaveRecord");
        EXPECT_EQ(error.GetText3(), "");
    }
    EXPECT_THAT(FileNames(scratch.Path()), IsEmpty());
    std::vector<char> name(recordingFile, recordingFile + sizeof recordingFile);
    unsigned char* data = nullptr;
    unsigned int size = 0;
    // With no recording made there is nothing to fetch, and the call reports that by its result
    // instead of throwing.
    EXPECT_FALSE(card.FillWaveDataPtr(&data, &size, name.data()));
    EXPECT_THAT(player.LeftoverPids(), IsEmpty()) << "the tone stops with the recording that could not be made";
}
