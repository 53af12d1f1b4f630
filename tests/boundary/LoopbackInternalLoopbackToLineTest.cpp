// The internal loopback to line test through the built library on a machine that cannot record.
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

using RelayCase = LoopbackRunCase;

// The rows cover both inputs of the internal loopback, microphone and line, and both default and
// chosen volumes. The run stops at the tone recording, so the volumes are seen only through the
// mixer writes of the set-up.
class LoopbackInternalLoopbackToLine : public LoopbackBoundary, public testing::WithParamInterface<RelayCase> {};

TEST_P(LoopbackInternalLoopbackToLine, EndsAtTheToneRecordingWithTheMixerAndRelaysPutBack) {
    const RelayCase& row = GetParam();
    XmlObject result = Run(card, "internalLoopbackToLineTest", std::string("retries=\"0\" ") + row.attributes);
    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    EXPECT_THAT(ErrorTextOf(result), HasSubstr("Soundcard::WaveRecord"));
    // The first row asks for the noise test as well, yet a single started player is expected,
    // because the failed recording ends the run first.
    EXPECT_THAT(player.StartedArguments(), ElementsAre(ElementsAre("940M208L.WAV")))
        << "the leak check is never reached";
    // Volumes are percentages written to both bytes: mainVolume 30 is 0x1e, giving 0x1e1e,
    // waveVolume 40 gives 0x2828 and inputVolume 20 gives 0x1414. Without attributes 75 is
    // expected, 0x4b4b. Output 4 is channel 0 too, so its 0x3232 comes after the main volume and
    // is the level in force when set-up ends.
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(row.mixerWrites));
    EXPECT_EQ(RelayWrites(), row.relayWrites);
    EXPECT_THAT(PromptMessages(), IsEmpty());
}

// Clean-up is the same in both rows: it writes half whatever volumes the run was given. The first
// row expects no relay write at all, not even a 0.
INSTANTIATE_TEST_SUITE_P(
    Relays, LoopbackInternalLoopbackToLine,
    testing::Values(
        RelayCase{"MicrophoneWithoutFixture",
                  "noiseTest=\"1\"",
                  {// set-up: the microphone at the input volume, master and wave at theirs, output 4 at half
                   "recsrc mask=0x80", "write ch=7 value=0x4b4b", "write ch=0 value=0x4b4b", "write ch=4 value=0x4b4b",
                   "write ch=0 value=0x3232",
                   // clean-up: the microphone selected, the outputs and line at half
                   "recsrc mask=0x80", "write ch=0 value=0x3232", "write ch=4 value=0x3232", "write ch=0 value=0x3232",
                   "write ch=6 value=0x3232"},
                  {}},
        RelayCase{
            "LineThroughHeadphoneAndLineOut",
            "loopbackToMic=\"0\" FBTRelay=\"SelectHpLoCombo\" mainVolume=\"30\" waveVolume=\"40\" inputVolume=\"20\"",
            {"recsrc mask=0x40", "write ch=6 value=0x1414", "write ch=0 value=0x1e1e", "write ch=4 value=0x2828",
             "write ch=0 value=0x3232", "recsrc mask=0x80", "write ch=0 value=0x3232", "write ch=4 value=0x3232",
             "write ch=0 value=0x3232", "write ch=6 value=0x3232"},
            {0x05, 0}}),
    [](const testing::TestParamInfo<RelayCase>& info) { return info.param.label; });

}  // namespace
