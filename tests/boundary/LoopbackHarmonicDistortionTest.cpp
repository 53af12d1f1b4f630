// The harmonic distortion test through the built library on a machine that cannot record.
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

// Set-up with the input at half; clean-up with the microphone selected and the outputs at half.
std::vector<std::string> MixerWrites(const char* source, const char* inputLevel) {
    // Only the fifth and sixth writes vary between rows. The two arguments must name the same
    // input, as the mask is the bit of the channel number: channel 22 goes with 1 << 22 =
    // 0x400000, channel 8 with 0x100, channel 7 with 0x80. Clean-up starts with mask 0x80 in every
    // row, so a run that recorded from another input still ends with the microphone selected.
    return {"write ch=0 value=0x3232",
            "write ch=4 value=0x3232",
            "write ch=0 value=0x3232",
            "write ch=6 value=0x3232",
            source,
            inputLevel,
            "recsrc mask=0x80",
            "write ch=0 value=0x3232",
            "write ch=4 value=0x3232",
            "write ch=0 value=0x3232",
            "write ch=6 value=0x3232"};
}

using RelayCase = LoopbackRunCase;

// Rows pair a recording source and a relay option with the traces they must leave. The run fails
// at the recording, so what is really checked is the set-up before it and the clean-up after it.
class LoopbackHarmonicDistortion : public LoopbackBoundary, public testing::WithParamInterface<RelayCase> {};

TEST_P(LoopbackHarmonicDistortion, EndsAtTheRecordingWithTheMixerAndRelaysPutBack) {
    const RelayCase& row = GetParam();
    // The retry count is fixed at zero ahead of the row's attributes; a second try would double
    // the mixer list and start the tone again.
    XmlObject result = Run(card, "harmonicDistortionTest", std::string("retries=\"0\" ") + row.attributes);
    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    EXPECT_THAT(ErrorTextOf(result), HasSubstr("Soundcard::WaveRecord"));
    EXPECT_THAT(player.StartedArguments(), ElementsAre(ElementsAre("1KM208L.WAV")));
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(row.mixerWrites));
    // Without a fixture a single 0 is expected; with a relay option the selected value comes first
    // and the 0 that releases it second, such as 0x44 then 0.
    EXPECT_EQ(RelayWrites(), row.relayWrites);
    EXPECT_THAT(PromptMessages(), IsEmpty()) << "no retry follows a single try";
}

// Each row gives MixerWrites its source and input level, so a new input needs only its mask and
// channel here.
INSTANTIATE_TEST_SUITE_P(Relays, LoopbackHarmonicDistortion,
                         testing::Values(RelayCase{"MicrophoneWithoutFixture",
                                                   "",
                                                   MixerWrites("recsrc mask=0x80", "write ch=7 value=0x3232"),
                                                   {0}},
                                         RelayCase{"AuxWithBothRelays",
                                                   "RecSrc=\"SelectAux\" FBTRelay=\"SelectBoth\"",
                                                   MixerWrites("recsrc mask=0x400000", "write ch=22 value=0x3232"),
                                                   {0x44, 0}},
                                         RelayCase{"CdThroughTheSpeakerRelay",
                                                   "RecSrc=\"SelectCD\" FBTRelay=\"SelectSpeaker\"",
                                                   MixerWrites("recsrc mask=0x100", "write ch=8 value=0x3232"),
                                                   {0x04, 0}}),
                         [](const testing::TestParamInfo<RelayCase>& info) { return info.param.label; });

using LoopbackHarmonicDistortionRetries = LoopbackBoundary;

// This runs on the plain bench without a row, since only the number of tries and prompts matters.
TEST_F(LoopbackHarmonicDistortionRetries, AsksForTheEquipmentBeforeTheSecondTryOnly) {
    // One retry makes two tries, and both fail because the card cannot record. The prompt text is
    // the test's own attribute, so finding it among the messages shows that it was passed through
    // to the host.
    XmlObject result = Run(card, "harmonicDistortionTest", "retries=\"1\" userPrompt=\"Check the loopback cable\"");
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    // One prompt against two started tones shows that one of the tries began without asking.
    EXPECT_THAT(PromptMessages(), ElementsAre("Check the loopback cable"));
    EXPECT_EQ(player.StartedArguments().size(), 2u);
}

}  // namespace
