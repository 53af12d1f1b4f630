// The microphone noise test through the built library on a machine that cannot record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/boundary/LoopbackBoundary.h"

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Runs micNoiseTest once for each recording input and checks how it ends when recording is not
// implemented. A row supplies the lineNoise attribute and the whole mixer log expected for it. The
// fixture then compares the result, the mixer log, the player, the relay ports and the prompts, so
// a side effect before or after the failed recording shows up.
struct InputCase {
    const char* label;
    const char* lineNoise;
    std::vector<std::string> mixerWrites;
};

class LoopbackMicNoise : public LoopbackBoundary, public testing::WithParamInterface<InputCase> {};

TEST_P(LoopbackMicNoise, EndsAtTheRecordingWithTheMixerPutBack) {
    XmlObject result =
        Run(card, "micNoiseTest", std::string("retries=\"0\" lineNoise=\"") + GetParam().lineNoise + "\"");
    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    EXPECT_THAT(ErrorTextOf(result), HasSubstr("Soundcard::WaveRecord"));
    // The match is exact in order and count, so a skipped clean-up write fails the row just as an
    // extra one does.
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(GetParam().mixerWrites));
    EXPECT_THAT(player.StartedArguments(), IsEmpty()) << "noise is recorded with nothing playing";
    EXPECT_THAT(ports.Accesses(), IsEmpty());
    EXPECT_THAT(PromptMessages(), IsEmpty());
}

// The mask is one bit at the channel's number: 1 << 7 is 0x80 for channel 7, 1 << 6 is 0x40 for
// channel 6. Clean-up is the same in both rows and selects 0x80 even after a line-in run.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LoopbackMicNoise,
    testing::Values(InputCase{"Microphone",
                              "0",
                              {// set-up: the microphone at full volume, master at full volume
                               "recsrc mask=0x80", "write ch=7 value=0x6464", "write ch=0 value=0x6464",
                               // clean-up: the microphone selected, master and microphone at half
                               "recsrc mask=0x80", "write ch=0 value=0x3232", "write ch=7 value=0x3232"}},
                    InputCase{"LineIn",
                              "1",
                              {"recsrc mask=0x40", "write ch=6 value=0x6464", "write ch=0 value=0x6464",
                               "recsrc mask=0x80", "write ch=0 value=0x3232", "write ch=7 value=0x3232"}}),
    [](const testing::TestParamInfo<InputCase>& info) { return info.param.label; });

}  // namespace
