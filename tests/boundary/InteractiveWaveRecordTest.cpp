// The wave record test through the built library on a card that records: the bench's
// "/dev/dsp" serves a tone, the test plays its recording back and asks the operator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/audio/tests/interactive/BoundaryRun.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"
#include "simulator/oss/FakeDsp.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The levels before the run, with unequal sides: 0x1e50 for master and 0x3c0a for wave in the
// restoring writes.
constexpr int masterBefore = 30 * 256 + 80;
constexpr int waveBefore = 60 * 256 + 10;
// 110250 samples, which is also the number of bytes, since a mono sample here is a single byte.
constexpr std::size_t fiveSecondsMono = 5 * 22050;

// A 1 kHz tone of amplitude 64 around the silent byte, as a microphone next to a speaker hears.
class ToneSource : public DspCaptureSource {
public:
    std::size_t Read(const DspFormat& format, unsigned char* buffer, std::size_t bytes) override {
        for (std::size_t i = 0; i < bytes; ++i, ++sample) {
            std::size_t frame = sample / static_cast<std::size_t>(format.channels);
            buffer[i] =
                static_cast<unsigned char>(std::lround(128 + 64 * std::sin(2 * M_PI * 1000.0 * frame / format.rate)));
        }
        return bytes;
    }

private:
    // Counts bytes over all calls, so the tone runs on from one buffer to the next without a jump.
    std::size_t sample = 0;
};

struct RecordCase {
    const char* name;
    const char* answer;
    const char* state;
    const char* error;
};

// The file as sox reads it: its channel count, then its samples as 8-bit unsigned bytes; no
// channels when sox cannot read it.
struct SoxReading {
    int channels = 0;
    std::vector<unsigned char> samples;
};

// Runs two commands, one for the channel count and one for the samples. Their error output is
// thrown away: a file that cannot be read shows as 0 channels and no samples, which the caller's
// expectations then report.
SoxReading ReadWithSox(const std::string& path) {
    SoxReading reading;
    FILE* info = ::popen(("soxi -c '" + path + "' 2>/dev/null").c_str(), "r");
    if (!info) return reading;
    if (std::fscanf(info, "%d", &reading.channels) != 1) reading.channels = 0;
    ::pclose(info);
    FILE* raw = ::popen(("sox '" + path + "' -t u8 - 2>/dev/null").c_str(), "r");
    if (!raw) return reading;
    unsigned char buffer[4096];
    // fread returns 0 at the end of the output; a shorter block before that is still added with
    // its true length.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, raw)) > 0;)
        reading.samples.insert(reading.samples.end(), buffer, buffer + got);
    ::pclose(raw);
    return reading;
}

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

// The whole conversation in order; a run that is canceled while recording gets no further than the
// first entry.
const std::vector<OperatorPrompt> recordPrompts = {
    {"", "Connect the microphone, press OK, and record for five seconds.", "", {"OK"}},
    {"", "Prepare to listen to the playback", "", {"OK"}},
    {"", "Did you hear the recording?", "", YesNoCancel()},
};

class WaveRecordTestOnARecorder : public BoundaryRun, public testing::WithParamInterface<RecordCase> {
protected:
    // The FakeDsp is built on `bed` after the base's SetUp and gets its tone before any run can
    // open it. The writes are cleared last, so that only the run's own remain.
    void SetUp() override {
        BoundaryRun::SetUp();
        dsp = std::make_unique<FakeDsp>(bed);
        dsp->SetSource(&tone);
        mixer->SetLevel(0, masterBefore);
        mixer->SetLevel(4, waveBefore);
        mixer->ClearWrites();
    }
    // The base is taken down while the FakeDsp still exists; only then is it released.
    void TearDown() override {
        BoundaryRun::TearDown();
        dsp.reset();
    }

    ToneSource tone;
    std::unique_ptr<FakeDsp> dsp;
    // A member and not a local, so it outlives the WorkingDirectory that each test body makes from
    // it.
    TempDirectory scratch;
};

}  // namespace

TEST_P(WaveRecordTestOnARecorder, RecordsFiveSecondsPlaysThemBackAndJudgesTheAnswer) {
    const RecordCase& c = GetParam();
    WorkingDirectory here(scratch.Path());
    host.AnswerPrompts({"0", "0", c.answer});
    XmlObject result = Run(card, "waveRecordTest", "retries=\"0\"");

    EXPECT_EQ(StateOf(result), c.state) << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), c.error);
    EXPECT_EQ(PromptsShown(host), recordPrompts);
    ASSERT_TRUE(dsp->WaitUntilClosed(std::chrono::milliseconds(5000)));
    EXPECT_THAT(dsp->Requests(),
                ElementsAre("open", "setfmt 0x8 -> 0x8", "channels 1 -> 1", "speed 22050 -> 22050", "close"));
    // The recording is what the microphone heard, and it is what was played back.
    SoxReading recording = ReadWithSox(scratch.Path() + "/tempfile.wav");
    EXPECT_EQ(recording.channels, 1);
    EXPECT_EQ(recording.samples.size(), fiveSecondsMono);
    EXPECT_EQ(recording.samples, dsp->Served());
    EXPECT_THAT(player.Runs(), ElementsAre(ElementsAre("tempfile.wav")));
    ASSERT_EQ(player.StartedRuns().size(), 1u);
    EXPECT_EQ(player.StartedRuns()[0].workingDirectory, scratch.Path());
    EXPECT_THAT(player.LeftoverPids(), IsEmpty());
    // The microphone was the source, and the outputs have their levels back.
    EXPECT_THAT(mixer->Writes(),
                ElementsAre("recsrc mask=0x80", "write ch=0 value=0x4b4b", "write ch=4 value=0x4b4b",
                            "write ch=7 value=0x4b4b", "write ch=0 value=0x1e50", "write ch=4 value=0x3c0a"));
}

INSTANTIATE_TEST_SUITE_P(Operator, WaveRecordTestOnARecorder,
                         testing::Values(RecordCase{"YesPasses", "0", "passed", ""},
                                         RecordCase{"NoFails", "1", "failed", "User could not hear test tone"},
                                         RecordCase{"CancelFails", "2", "failed", "Cancel"}),
                         [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// A suite of its own for a test without a parameter, with the same device, tone and levels.
class WaveRecordTestCancelled : public WaveRecordTestOnARecorder {};

TEST_F(WaveRecordTestCancelled, StopsItsRecordingSoonAfterTheHostCancels) {
    WorkingDirectory here(scratch.Path());
    dsp->SetRealTimePacing(true);
    host.AnswerPrompts({"0", "0", "0"});
    std::size_t servedAtCancel = 0;
    std::thread hostThread([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (dsp->Served().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Cancel(card, "waveRecordTest");
        servedAtCancel = dsp->Served().size();
    });
    XmlObject result = Run(card, "waveRecordTest");
    hostThread.join();

    EXPECT_EQ(StateOf(result), "canceled") << result.GetXmlString();
    // By what the paced device served after the cancel, which a busy machine does not stretch
    // as it stretches the wall clock: the read under way at most, never the rest of the five
    // seconds. A read is 20 ms (441 frames).
    EXPECT_LE(dsp->Served().size() - servedAtCancel, 2u * 441 * 2) << "not the whole five seconds";
    EXPECT_THAT(PromptsShown(host), ElementsAre(recordPrompts[0])) << "no playback of a recording cut short";
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/tempfile.wav"));
    EXPECT_THAT(player.Runs(), IsEmpty());
    EXPECT_TRUE(dsp->WaitUntilClosed(std::chrono::milliseconds(5000)));
}
