// The volume loopback to microphone test through the built library on a machine that cannot record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/boundary/LoopbackBoundary.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Set-up, the first volume step (a quarter), then clean-up with every input at half.
std::vector<std::string> MixerWrites(const char* source, const char* inputHalf, const char* firstStep) {
    // Each byte of a value is one level out of 100: 0x3232 is 50 and 50, 0x1919 is 25 and 25. Only
    // one step is listed because the recording at that step fails and the test goes straight to
    // clean-up, where channels 0 and 4 are written before the pass over every input.
    return {"write ch=0 value=0x3232",
            "write ch=4 value=0x3232",
            source,
            inputHalf,
            firstStep,
            "write ch=0 value=0x3232",
            "write ch=4 value=0x3232",
            "write ch=0 value=0x3232",
            "write ch=6 value=0x3232",
            "write ch=7 value=0x3232",
            "write ch=8 value=0x3232",
            "recsrc mask=0x80"};
}

using RelayCase = LoopbackRunCase;

class LoopbackVolumeLoopbackToMic : public LoopbackBoundary, public testing::WithParamInterface<RelayCase> {};

TEST_P(LoopbackVolumeLoopbackToMic, EndsAtTheFirstStepsRecordingWithTheMixerAndRelaysPutBack) {
    const RelayCase& row = GetParam();
    XmlObject result = Run(card, "volumeLoopbackToMicTest", std::string("retries=\"0\" ") + row.attributes);
    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    EXPECT_THAT(ErrorTextOf(result), HasSubstr("Soundcard::WaveRecord"));
    // The outer matcher counts player starts and the inner one their arguments: exactly one start
    // with one file, so a second volume step would fail here.
    EXPECT_THAT(player.StartedArguments(), ElementsAre(ElementsAre("1KM208L.WAV")));
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(row.mixerWrites));
    // Compares the whole sequence of relay values, so the order of selecting and releasing matters
    // as well as the last value.
    EXPECT_EQ(RelayWrites(), row.relayWrites);
    EXPECT_THAT(PromptMessages(), IsEmpty());
}

// The first step falls on channel 7 by default. With masterVolume="1" it falls on channel 0
// instead, while the line input on channel 6 stays at half. Only the auto-mute row expects two
// relay writes, 0x40 and then 0; the other rows expect a single 0.
INSTANTIATE_TEST_SUITE_P(
    Relays, LoopbackVolumeLoopbackToMic,
    testing::Values(RelayCase{"MicrophoneWithoutFixture",
                              "",
                              MixerWrites("recsrc mask=0x80", "write ch=7 value=0x3232", "write ch=7 value=0x1919"),
                              {0}},
                    RelayCase{"MasterStepsOnLineThroughAutoMute",
                              "masterVolume=\"1\" RecSrc=\"SelectLine\" FBTRelay=\"SelectAutoMuteHP\"",
                              MixerWrites("recsrc mask=0x40", "write ch=6 value=0x3232", "write ch=0 value=0x1919"),
                              {0x40, 0}},
                    RelayCase{"Headphone",
                              "FBTRelay=\"SelectHeadphone\"",
                              MixerWrites("recsrc mask=0x80", "write ch=7 value=0x3232", "write ch=7 value=0x1919"),
                              {0x00}}),
    [](const testing::TestParamInfo<RelayCase>& info) { return info.param.label; });

}  // namespace
