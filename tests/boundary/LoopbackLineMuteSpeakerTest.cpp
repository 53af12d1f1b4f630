// The line mute speaker test through the built library on a machine that cannot record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/boundary/LoopbackBoundary.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// The writes of a single try, kept apart so that the test can repeat them for each try. Channel 0
// appears twice in each half because master and output 4 share it.
const std::vector<std::string> oneTry = {
    // set-up: the microphone recorded at half, master, wave and output 4 (master again) at half
    "recsrc mask=0x80", "write ch=7 value=0x3232", "write ch=0 value=0x3232", "write ch=4 value=0x3232",
    "write ch=0 value=0x3232",
    // clean-up: the microphone selected at half, the outputs at half
    "recsrc mask=0x80", "write ch=7 value=0x3232", "write ch=0 value=0x3232", "write ch=4 value=0x3232",
    "write ch=0 value=0x3232"};

// The host must be shown exactly this text. The two literals join into one string, so the space
// that ends the first is part of the match.
const char instruction[] =
    "Please connect the internal speaker cable to aux-in or CD-in, and connect an external loopback cable from "
    "line-out to line-in.";

struct RelayCase {
    const char* label;
    const char* option;
    // Values for one try only; the test doubles them. An empty list stays empty, so SelectNA
    // expects no relay write in either try.
    std::vector<int> relayWritesPerTry;
};

// Here the default number of tries is kept, so the rows also show that a second try starts from a
// finished clean-up and sets everything up again.
class LoopbackLineMuteSpeaker : public LoopbackBoundary, public testing::WithParamInterface<RelayCase> {};

TEST_P(LoopbackLineMuteSpeaker, EachTryEndsAtTheFirstRecordingAndOnlyTheFirstAsksForARetry) {
    // No retries attribute is given, and the default leads to two tries, hence two started tones
    // below.
    XmlObject result = Run(card, "lineMuteSpeakerTest", std::string("FBTSpeakerSet=\"") + GetParam().option + "\"");
    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    EXPECT_THAT(player.StartedArguments(),
                ElementsAre(std::vector<std::string>{"1KM208L.WAV"}, std::vector<std::string>{"1KM208L.WAV"}));
    // Ten writes become twenty, with the first clean-up ahead of the second set-up. The copy is
    // extended from oneTry because a vector must not be given its own range to insert.
    std::vector<std::string> twoTries = oneTry;
    twoTries.insert(twoTries.end(), oneTry.begin(), oneTry.end());
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(twoTries));
    // For the speaker row {0x04, 0} becomes {0x04, 0, 0x04, 0}: the relay is released between the
    // tries and selected afresh.
    std::vector<int> relays = GetParam().relayWritesPerTry;
    relays.insert(relays.end(), GetParam().relayWritesPerTry.begin(), GetParam().relayWritesPerTry.end());
    EXPECT_EQ(RelayWrites(), relays);
    // One prompt for two failed tries: the last failure asks for nothing more.
    EXPECT_THAT(PromptMessages(), ElementsAre(instruction));
}

INSTANTIATE_TEST_SUITE_P(Relays, LoopbackLineMuteSpeaker,
                         testing::Values(RelayCase{"NotAvailable", "SelectNA", {}},
                                         RelayCase{"Speaker", "SelectSpeaker", {0x04, 0x00}},
                                         RelayCase{"AutoMuteHeadphone", "SelectAutoMuteHP", {0x44, 0x00}}),
                         [](const testing::TestParamInfo<RelayCase>& info) { return info.param.label; });

}  // namespace
