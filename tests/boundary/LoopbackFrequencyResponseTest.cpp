// The frequency response test through the built library on a machine that cannot record.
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

// Each row runs the frequency response test on a card that cannot record, so the run gets as far
// as its first recording and then goes to clean-up. The base class empties the mixer log before
// the test body, which is why the log can be compared whole with the row's list of writes; the
// relay values are picked out of the logged port accesses.
class LoopbackFrequencyResponse : public LoopbackBoundary, public testing::WithParamInterface<RelayCase> {};

TEST_P(LoopbackFrequencyResponse, EndsAtTheFirstRecordingWithTheMixerAndRelaysPutBack) {
    const RelayCase& row = GetParam();
    // Zero retries keep the run to one try, so a row lists one set-up and one clean-up. An empty
    // attribute string leaves the source and relay choice to the test's defaults.
    XmlObject result = Run(card, "frequencyResponseTest", std::string("retries=\"0\" ") + row.attributes);
    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Function not implemented");
    // ErrorTextOf returns an empty string when there is no error element, so a missing error shows
    // up here as a failed match.
    EXPECT_THAT(ErrorTextOf(result), HasSubstr("Soundcard::WaveRecord"));
    EXPECT_THAT(player.StartedArguments(), ElementsAre(ElementsAre("1KM208L.WAV"))) << "only the first tone is started";
    // Order and length both count. Master and output 4 share channel 0, so the repeated "write
    // ch=0" entries are separate writes and none can be dropped.
    EXPECT_THAT(mixer->Writes(), ElementsAreArray(row.mixerWrites));
    EXPECT_EQ(RelayWrites(), row.relayWrites);
    // The list above checks the writes made on the way, this the value left behind: 0x05 then 0
    // must leave 0.
    EXPECT_EQ(ports.Register(0x1292), 0);
    EXPECT_THAT(PromptMessages(), IsEmpty());
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// or underscores. A level has one byte for each side: 0x3232 is 50 percent on both.
INSTANTIATE_TEST_SUITE_P(
    Relays, LoopbackFrequencyResponse,
    testing::Values(RelayCase{"MicrophoneWithoutFixture",
                              "",
                              {// set-up: master and output 4 at half, the microphone recording at half
                               "write ch=0 value=0x3232", "write ch=0 value=0x3232", "recsrc mask=0x80",
                               "write ch=7 value=0x3232",
                               // clean-up: the microphone selected, master, wave, output 4 and line at half
                               "recsrc mask=0x80", "write ch=0 value=0x3232", "write ch=4 value=0x3232",
                               "write ch=0 value=0x3232", "write ch=6 value=0x3232"},
                              {0}},
                    RelayCase{"LineThroughHeadphoneAndLineOut",
                              "RecSrc=\"SelectLine\" FBTRelay=\"SelectHpLoCombo\"",
                              {"write ch=0 value=0x3232", "write ch=0 value=0x3232", "recsrc mask=0x40",
                               "write ch=6 value=0x3232", "recsrc mask=0x80", "write ch=0 value=0x3232",
                               "write ch=4 value=0x3232", "write ch=0 value=0x3232", "write ch=6 value=0x3232"},
                              {0x05, 0}},
                    RelayCase{"Headphone",
                              "FBTRelay=\"SelectHeadphone\"",
                              {"write ch=0 value=0x3232", "write ch=0 value=0x3232", "recsrc mask=0x80",
                               "write ch=7 value=0x3232", "recsrc mask=0x80", "write ch=0 value=0x3232",
                               "write ch=4 value=0x3232", "write ch=0 value=0x3232", "write ch=6 value=0x3232"},
                              {0x00}}),
    [](const testing::TestParamInfo<RelayCase>& info) { return info.param.label; });

}  // namespace
