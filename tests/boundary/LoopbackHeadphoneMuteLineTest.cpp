// The headphone mute line test through the built library on a machine that cannot record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/boundary/LoopbackBoundary.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

const std::vector<std::string> mixerWrites = {
    // set-up: line-in recorded at half, master, wave and output 4 (master again) at half
    "recsrc mask=0x40", "write ch=6 value=0x3232", "write ch=0 value=0x3232", "write ch=4 value=0x3232",
    "write ch=0 value=0x3232",
    // clean-up: the microphone selected, the outputs and line-in at half
    "recsrc mask=0x80", "write ch=0 value=0x3232", "write ch=4 value=0x3232", "write ch=0 value=0x3232",
    "write ch=6 value=0x3232"};

struct JackCase {
    const char* label;
    const char* fbtAutoMuteHP;
    std::vector<int> relayWrites;
};

class LoopbackHeadphoneMuteLine : public LoopbackBoundary, public testing::WithParamInterface<JackCase> {};

TEST_P(LoopbackHeadphoneMuteLine, EndsAtTheFirstRecordingWithTheMixerPutBack) {
    XmlObject result = Run(card, "headphoneMuteLineTest",
                           std::string("retries=\"0\" fbtAutoMuteHP=\"") + GetParam().fbtAutoMuteHP + "\"");
    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    EXPECT_THAT(player.StartedArguments(), ElementsAre(std::vector<std::string>{"1KM208L.WAV"}));
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(mixerWrites));
    // The jack stays occupied: clean-up leaves the relays alone.
    EXPECT_EQ(RelayWrites(), GetParam().relayWrites);
    EXPECT_THAT(PromptMessages(), IsEmpty()) << "the removal prompt comes only after a recording";
}

INSTANTIATE_TEST_SUITE_P(Jack, LoopbackHeadphoneMuteLine,
                         testing::Values(JackCase{"FreedByTheOperator", "0", {}},
                                         JackCase{"SwitchedByTheFixture", "1", {0x00}}),
                         [](const testing::TestParamInfo<JackCase>& info) { return info.param.label; });

}  // namespace
