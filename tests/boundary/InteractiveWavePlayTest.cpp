// The sound card's wave play and wave record tests, run through the built library on the
// bench's mixer and player, with a host that answers the operator's questions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/audio/tests/interactive/BoundaryRun.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Unequal sides, so that a restore that swaps or averages them shows.
constexpr int masterBefore = 30 * 256 + 80;
// The right side is in the high byte, so this is 0x3c0a in the mixer's log, and the master level,
// right 30 and left 80, is 0x1e50.
constexpr int waveBefore = 60 * 256 + 10;

const OperatorPrompt readyPrompt{"", "Are you ready to test the speaker?", "", {"OK"}};
const OperatorPrompt heardPrompt{"", "Did you hear the waveform playback?", "", YesNoCancel()};

struct PlayCase {
    const char* name;
    // The button's index as text; the question has three buttons, so "0" to "2" name one and "5"
    // names none.
    const char* answer;
    const char* state;
    const char* error;
};

class WavePlayTestAnswer : public BoundaryRun, public testing::WithParamInterface<PlayCase> {
protected:
    void SetUp() override {
        BoundaryRun::SetUp();
        mixer->SetLevel(0, masterBefore);
        mixer->SetLevel(4, waveBefore);
        // Empties the log so that the test can compare it from the first write of the run.
        mixer->ClearWrites();
    }
};

// Reuses the setup of the levels. Its tests are plain TEST_F and have no parameter, so they must
// not call GetParam.
class WavePlayTest : public WavePlayTestAnswer {};

// Built on BoundaryRun directly, without the unequal levels, since its test does not check that
// levels come back.
class WaveRecordTest : public BoundaryRun {};

void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

TEST_P(WavePlayTestAnswer, PlaysAtThreeQuartersRestoresEachSideAndJudgesTheAnswer) {
    const PlayCase& c = GetParam();
    // The first "0" presses OK on the ready prompt; the case's own answer goes to the question
    // after the playback.
    host.AnswerPrompts({"0", c.answer});
    XmlObject result = Run(card, "wavePlayTest", "retries=\"0\"");

    EXPECT_EQ(StateOf(result), c.state) << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), c.error);
    EXPECT_THAT(PromptsShown(host), ElementsAre(readyPrompt, heardPrompt));
    EXPECT_THAT(player.Runs(), ElementsAre(std::vector<std::string>{"tones.wav"}));
    // Three quarters is 75, or 0x4b, on both sides of master and wave. Here master is restored
    // first and then wave, each with its own two sides.
    EXPECT_THAT(mixer->Writes(), ElementsAre("write ch=0 value=0x4b4b", "write ch=4 value=0x4b4b",
                                             "write ch=0 value=0x1e50", "write ch=4 value=0x3c0a"));
    EXPECT_EQ(mixer->Level(0), masterBefore);
    EXPECT_EQ(mixer->Level(4), waveBefore);
    // The progress is the same for every case: a run that fails on its answer still reports 100.
    EXPECT_THAT(Progress(), ElementsAre("0 ", "25 ", "50 ", "75 ", "100 "));
}

INSTANTIATE_TEST_SUITE_P(Operator, WavePlayTestAnswer,
                         testing::Values(PlayCase{"YesPasses", "0", "passed", ""},
                                         PlayCase{"NoFails", "1", "failed", "User could not hear test tone"},
                                         PlayCase{"CancelFails", "2", "failed", "Cancel"},
                                         PlayCase{"AnswerOfNoButtonFails", "5", "failed",
                                                  "User could not hear test tone"}),
                         [](const testing::TestParamInfo<PlayCase>& info) { return info.param.name; });

TEST_F(WavePlayTest, CancelledDuringPlaybackEndsWithoutTheQuestionAndLevelsBack) {
    host.OnEvent([&](const std::string& event) -> std::string {
        // The progress report just before the player starts.
        if (event.rfind("<diagUpdate", 0) == 0 && XmlObject(event).GetAttributeValue("percentComplete", "") == "50")
            Cancel(card, "wavePlayTest");
        // The ready prompt gets this empty reply too, and the run is still expected to go on to
        // the playback.
        return "";
    });
    XmlObject result = Run(card, "wavePlayTest");

    EXPECT_EQ(StateOf(result), "canceled") << result.GetXmlString();
    EXPECT_THAT(PromptsShown(host), ElementsAre(readyPrompt));
    // The player ran once: the run had reached its playback, and the cancel was not followed by
    // another try.
    EXPECT_EQ(player.Runs().size(), 1u);
    EXPECT_EQ(mixer->Level(0), masterBefore);
    EXPECT_EQ(mixer->Level(4), waveBefore);
}

TEST_F(WaveRecordTest, EndsAtItsRecordingWithTheMicrophoneSelected) {
    // The recording's file name is relative, so the run works in a directory of its own, where a
    // leftover file can be looked for. `here` is declared second and so is destroyed before the
    // directory it refers to.
    TempDirectory scratch;
    WorkingDirectory here(scratch.Path());
    mixer->ClearWrites();
    XmlObject result = Run(card, "waveRecordTest", "retries=\"0\"");

    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    // This is the system's text for ENOSYS; reaching it shows that the run got past the prompt and
    // the mixer setup to the recording itself.
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    EXPECT_THAT(
        PromptsShown(host),
        ElementsAre(OperatorPrompt{"", "Connect the microphone, press OK, and record for five seconds.", "", {"OK"}}));
    // The source is chosen before any level is set: 0x80 is bit 7, the channel that then gets 75
    // on both sides like master and wave.
    EXPECT_THAT(mixer->Writes(), ElementsAre("recsrc mask=0x80", "write ch=0 value=0x4b4b", "write ch=4 value=0x4b4b",
                                             "write ch=7 value=0x4b4b"));
    EXPECT_EQ(mixer->RecordingSources(), 1u << 7) << "the microphone alone";
    EXPECT_THAT(player.Runs(), IsEmpty());
    // The failed recording must not leave its file behind.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/tempfile.wav"));
}
