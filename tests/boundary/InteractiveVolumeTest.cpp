// The sound card's mixer and wave volume tests, run through the built library on the bench's
// mixer and player, with a host that answers the operator's questions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "common/StringUtils.h"
#include "tests/audio/tests/interactive/BoundaryRun.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

using testing::ElementsAreArray;

namespace {

// Two kinds of volume test are crossed with a table of operator scripts. The fixture gives the
// mixer known levels and an empty log. The test body then scripts the answers, runs the test, and
// derives the expected prompts, mixer writes and player runs from the same table row. A row
// therefore has to agree with itself: its sequences, answers, state and progress describe one run.
constexpr int masterBefore = 30 * 256 + 80;
// A level keeps the right side in the high byte and the left in the low byte, so right 60 and left
// 10 make 0x3c0a. The sides differ so that a mix-up of the two would show.
constexpr int waveBefore = 60 * 256 + 10;
// The test body expects four player runs for each sequence, one for each of these steps, so a
// change in their number has to be made there too.
const int steps[] = {10, 30, 60, 90};

struct VolumeKind {
    const char* test;
    // The order matters, because the writes are compared in sequence: the wave test turns channel
    // 0 before channel 4 at each step.
    std::vector<int> channels;  // mixer channels turned at each step, in order
};

const VolumeKind mixerVolume{"mixerVolumeTest", {0}};
const VolumeKind waveVolume{"waveVolumeTest", {0, 4}};

struct Sequence {
    bool left;
    bool right;
    const char* question;
};

const Sequence leftSequence{true, false, "Did the volume increase for the left channel?"};
const Sequence rightSequence{false, true, "Did the volume increase for the right channel?"};
const Sequence bothSequence{true, true, "Did the volume increase for both channels?"};

struct VolumeCase {
    const char* name;
    const char* parameters;
    // Ends with the sequence whose answer was No or Cancel, since the run asks nothing after that;
    // it has as many entries as `answers`.
    std::vector<Sequence> played;
    std::vector<std::string> answers;  // to the questions after "Prepare ..."
    const char* state;
    const char* error;
    // Each entry is the percentage, a space and the text, so "0 " is a report without text. The
    // share reached after a channel does not depend on which others ran: 33 after left, 66 after
    // right, 99 after both.
    std::vector<std::string> progress;
};

// The error texts are compared exactly, so their double spaces and the capital in "Right" have to
// stay.
const VolumeCase volumeCases[] = {
    {"AllChannelsOffAsksNothing",
     "leftChannel=\"0\" rightChannel=\"0\" multiChannel=\"0\"",
     {},
     {},
     "passed",
     "",
     {"0 ", "0 ", "100 "}},
    {"RightChannelOnly",
     "leftChannel=\"0\" multiChannel=\"0\"",
     {rightSequence},
     {"0"},
     "passed",
     "",
     {"0 ", "0 Testing right channel", "66 Testing right channel", "66 ", "100 "}},
    {"NoOnBothChannels",
     "leftChannel=\"0\" rightChannel=\"0\"",
     {bothSequence},
     {"1"},
     "failed",
     "No output from both  channels",
     {"0 ", "0 Testing both channels", "99 Testing both channels", "100 Testing both channels"}},
    {"NoOnLeftChannel",
     "",
     {leftSequence},
     {"1"},
     "failed",
     "No output from left  channel",
     {"0 ", "0 Testing left channel", "33 Testing left channel", "100 Testing left channel"}},
    {"NoOnRightChannel",
     "leftChannel=\"0\"",
     {rightSequence},
     {"1"},
     "failed",
     "No output from Right channel",
     {"0 ", "0 Testing right channel", "66 Testing right channel", "100 Testing right channel"}},
    {"CancelOnLeftChannel",
     "",
     {leftSequence},
     {"2"},
     "failed",
     "Cancel",
     {"0 ", "0 Testing left channel", "33 Testing left channel", "100 Testing left channel"}},
    {"YesToAllThree",
     "",
     {leftSequence, rightSequence, bothSequence},
     {"0", "0", "0"},
     "passed",
     "",
     {"0 ", "0 Testing left channel", "33 Testing left channel", "33 Testing right channel", "66 Testing right channel",
      "66 Testing both channels", "99 Testing both channels", "99 ", "100 "}},
};

// What the mixer sees: each played sequence's four steps on every channel the test turns, and
// the levels of before once the run has passed.
std::vector<std::string> ExpectedWrites(const VolumeKind& kind, const VolumeCase& c) {
    std::vector<std::string> writes;
    // A side that is not under test is written as 0. Step 30 gives 0x1e for the left, 0x1e00 for
    // the right and 0x1e1e for both.
    for (const Sequence& sequence : c.played)
        for (int step : steps)
            for (int channel : kind.channels)
                writes.push_back(strprintf("write ch=%d value=0x%x", channel,
                                           (sequence.right ? step : 0) * 256 + (sequence.left ? step : 0)));
    // The row with all channels off passes as well, so its only expected writes are the restored
    // levels: one for the mixer test, two for the wave test.
    if (std::string(c.state) == "passed")
        for (int channel : kind.channels)
            writes.push_back(strprintf("write ch=%d value=0x%x", channel, channel == 0 ? masterBefore : waveBefore));
    return writes;
}

void PrintTo(const VolumeKind& kind, std::ostream* out) { *out << kind.test; }
void PrintTo(const VolumeCase& c, std::ostream* out) { *out << c.name; }

class VolumeTestRun : public BoundaryRun, public testing::WithParamInterface<std::tuple<VolumeKind, VolumeCase>> {
protected:
    void SetUp() override {
        BoundaryRun::SetUp();
        mixer->SetLevel(0, masterBefore);
        mixer->SetLevel(4, waveBefore);
        // Starts the log empty, because the test compares it whole, from its first entry.
        mixer->ClearWrites();
    }
};

}  // namespace

TEST_P(VolumeTestRun, StepsTheEnabledChannelsAndAsksAfterEach) {
    const VolumeKind& kind = std::get<0>(GetParam());
    const VolumeCase& c = std::get<1>(GetParam());
    // The first "0" presses OK on the "Prepare" prompt, which is expected even when no channel is
    // enabled.
    std::vector<std::string> answers{"0"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    host.AnswerPrompts(answers);
    // A channel the row does not mention is on, so empty parameters test left, right and both.
    XmlObject result = Run(card, kind.test, std::string("retries=\"0\" ") + c.parameters);

    EXPECT_EQ(StateOf(result), c.state) << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), c.error);
    std::vector<OperatorPrompt> prompts{{"", "Prepare to listen to the playback", "", {"OK"}}};
    for (const Sequence& sequence : c.played) prompts.push_back({"", sequence.question, "", YesNoCancel()});
    EXPECT_THAT(PromptsShown(host), ElementsAreArray(prompts));
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(ExpectedWrites(kind, c)));
    // With no sequence played this is an empty list, which also checks that the player was never
    // started.
    EXPECT_EQ(player.Runs(), std::vector<std::vector<std::string>>(4 * c.played.size(), {"tone.wav"}));
    EXPECT_THAT(Progress(), ElementsAreArray(c.progress));
}

INSTANTIATE_TEST_SUITE_P(Operator, VolumeTestRun,
                         testing::Combine(testing::Values(mixerVolume, waveVolume), testing::ValuesIn(volumeCases)),
                         [](const testing::TestParamInfo<std::tuple<VolumeKind, VolumeCase>>& info) {
                             return std::string(std::get<0>(info.param).test) + "_" + std::get<1>(info.param).name;
                         });
