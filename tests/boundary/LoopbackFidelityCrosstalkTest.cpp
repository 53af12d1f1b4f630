// The fidelity crosstalk test through the built library on a machine that cannot record.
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
    // set-up: line-in recorded at half, master and wave at half
    "recsrc mask=0x40", "write ch=6 value=0x3232", "write ch=0 value=0x3232", "write ch=4 value=0x3232",
    // the left side of output 4 (master) open at 47 percent, the right closed
    "write ch=0 value=0x2f",
    // clean-up: the microphone selected, master, wave, output 4 and line-in at half
    "recsrc mask=0x80", "write ch=0 value=0x3232", "write ch=4 value=0x3232", "write ch=0 value=0x3232",
    "write ch=6 value=0x3232"};

struct RelayCase {
    const char* label;
    const char* option;
    std::vector<int> relayWrites;
};

class LoopbackFidelityCrosstalk : public LoopbackBoundary, public testing::WithParamInterface<RelayCase> {};

TEST_P(LoopbackFidelityCrosstalk, EndsAtTheFirstRecordingWithMixerAndRelaysPutBack) {
    XmlObject result =
        Run(card, "fidelityCrosstalkTest", std::string("retries=\"0\" FBTRelay=\"") + GetParam().option + "\"");
    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    EXPECT_THAT(player.StartedArguments(), ElementsAre(std::vector<std::string>{"1KM208L.WAV"}));
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(mixerWrites));
    EXPECT_EQ(RelayWrites(), GetParam().relayWrites);
    EXPECT_EQ(ports.Register(0x1292), 0);
    EXPECT_THAT(PromptMessages(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Relays, LoopbackFidelityCrosstalk,
                         testing::Values(RelayCase{"NotAvailable", "SelectNA", {}},
                                         RelayCase{"HeadphoneAndLineOutCombo", "SelectHpLoCombo", {0x05, 0x00}}),
                         [](const testing::TestParamInfo<RelayCase>& info) { return info.param.label; });

}  // namespace
