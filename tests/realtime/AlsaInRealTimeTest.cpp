// Runs through the built library on an ALSA bench whose PCM keeps wall-clock time, as a card
// does. They judge sound by when it is heard, so they are a program of their own that CTest runs
// with no other test beside it (RUN_SERIAL): the rest of the suite's load would otherwise decide
// whether a tone starts within a recording's first milliseconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "tests/boundary/AlsaBoundary.h"

namespace {

struct TimedRow {
    const char* test;
    const char* attributes;
    int recordings;  // each of 500 ms, into a tone of 2 s
};

void PrintTo(const TimedRow& row, std::ostream* out) { *out << row.test << " " << row.attributes; }

// The mute tests judge only the first 1,500 bytes of a recording (34 ms of stereo): a tone
// that starts sounding after the recording has begun fails them.
const TimedRow timedRows[] = {
    {"frequencyResponseTest", "TestRecordingFormat=\"SelectStereo\"", 4},
    {"headphoneMuteLineTest", "TestRecordingFormat=\"SelectStereo\" fbtAutoMuteHP=\"1\"", 0},
    {"lineMuteSpeakerTest", "RecSrc=\"SelectCD\" TestRecordingFormat=\"SelectStereo\"", 0},
};

class AlsaInRealTime : public AlsaBoundary, public testing::WithParamInterface<TimedRow> {};

}  // namespace

// On a device that keeps time, each recording hears its tone from its first frame, and no stop
// waits for the rest of its tone. The bench's own clock says so: a playback's log line gives
// the frames that sounded before it ended, which for a stop that waited would be the whole
// tone's 2 s, however fast or slow the machine ran the component. (How close a run comes to
// its recordings' time through a real server is in the benchmark table.)
TEST_P(AlsaInRealTime, HearsTheToneFromTheFirstFrameAndTakesItsRecordingsTime) {
    AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
    machine.keepsTime = true;
    Start(machine);
    component->Execute("<id/>");
    XmlObject result = RunOnStation(GetParam().test, GetParam().attributes);
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result) << "\n" << testing::PrintToString(station->LogLines());
    if (GetParam().recordings == 0) return;
    int playbacks = 0;
    for (const std::string& line : Pcm().Log()) {
        int channels = 0;
        unsigned int rate = 0;
        unsigned long frames = 0;
        if (std::sscanf(line.c_str(), "playback %d ch %u Hz %lu frames", &channels, &rate, &frames) != 3) continue;
        ++playbacks;
        EXPECT_LT(frames, 2ul * rate) << line;
    }
    EXPECT_GE(playbacks, GetParam().recordings);
}

INSTANTIATE_TEST_SUITE_P(Tests, AlsaInRealTime, testing::ValuesIn(timedRows));

namespace {

// A recording whose first frame comes late, as a sound server's monitor gives a new stream's
// when its sink next renders (PulseAudio's up to 2 s ahead): the component waits 2 s and four
// of the stream's 100 ms buffers for frames to move, and 2 s more for its first.
struct LateStartRow {
    const char* name;
    std::chrono::milliseconds delay;
    bool passes;
};

void PrintTo(const LateStartRow& row, std::ostream* out) { *out << row.name; }

const LateStartRow lateStartRows[] = {
    // Past the 2.4 s that frames may take to move once they do.
    {"ThreeSecondsLate", std::chrono::milliseconds(3000), true},
    // Past the 4.4 s of a first frame: the device has stopped.
    {"SixSecondsLate", std::chrono::milliseconds(6000), false},
};

class AlsaRecordingStartingLate : public AlsaBoundary, public testing::WithParamInterface<LateStartRow> {};

}  // namespace

TEST_P(AlsaRecordingStartingLate, IsWaitedForUpToTheServersLatencyBeforeItsFirstFrame) {
    AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
    machine.keepsTime = true;
    Start(machine);
    Pcm().SetCaptureStartDelay(GetParam().delay);
    component->Execute("<id/>");
    XmlObject result = RunOnStation("micNoiseTest", "");
    if (GetParam().passes) {
        EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
    } else {
        EXPECT_EQ(StateOf(result), "failed");
        EXPECT_NE(ErrorOf(result).find("Recording failed"), std::string::npos) << result.GetXmlString();
        EXPECT_NE(result.GetXmlString().find("the device delivered nothing for 4400 ms (0 of "), std::string::npos)
            << result.GetXmlString();
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, AlsaRecordingStartingLate, testing::ValuesIn(lateStartRows),
                         [](const testing::TestParamInfo<LateStartRow>& info) { return std::string(info.param.name); });
