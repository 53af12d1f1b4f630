/*
 * Runs the MIDI playback test against a fake mixer and sequencer, and checks the bytes played, the
 * mixer writes and the prompts. The fixture sets uneven levels first, so a restore that mixed up
 * channels or sides would show. The answered runs go through the card's RunTest, while the
 * cancelled one calls DirectDoRun to see its return value. Both end in the same check of melody
 * and levels.
 */
#include <gmock/gmock.h>
#include "tests/harness/PrivateMedia.h"
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/MidiPlayTest.h"
#include "tests/audio/tests/interactive/InteractiveBench.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

using testing::ElementsAre;

namespace {

// A level packs two sides into one number, left in the low byte and right in the high byte: right
// 30 and left 80 give 0x1e50.
constexpr int masterBefore = 30 * 256 + 80;
// Right 5 and left 95, which is 0x55f.
constexpr int synthBefore = 5 * 256 + 95;

const OperatorPrompt readyPrompt{"", "Are you ready to test the speaker?", "", {"OK"}};
const OperatorPrompt heardPrompt{"", "Did you hear the MIDI playback?", "", YesNoCancel()};

// The test no device creates, on a card of its own, as a saved component would bring it back.
class MidiPlayTestBench : public InteractiveBench {
protected:
    void SetUp() override {
        InteractiveBench::SetUp();
        mixer = &AddMixer();
        sequencer = &AddSequencer();
        mixer->SetLevel(0, masterBefore);
        mixer->SetLevel(3, synthBefore);
        // Empties the record so that Writes() holds just what the run itself does.
        mixer->ClearWrites();
        card = std::make_unique<SoundCard>("Audio1");
        test = new MidiPlayTest(card.get(), "midiPlayTest");
        card->AddTest(test);
    }

    void ExpectPlayedAtEightyAndRestored() {
        std::vector<unsigned char> melody = FileBytes(BinaryDirectory() + "/media/Zordiag.mid");
        // An empty melody would make the next comparison pass with nothing played.
        ASSERT_FALSE(melody.empty());
        EXPECT_EQ(sequencer->Received(melody.size()), melody);
        // 80 is 0x50, so both sides at eighty percent make 0x5050. Channel 0 and then 3 are
        // raised, and afterwards put back in the same order to 0x1e50 and 0x55f.
        EXPECT_THAT(mixer->Writes(), ElementsAre("write ch=0 value=0x5050", "write ch=3 value=0x5050",
                                                 "write ch=0 value=0x1e50", "write ch=3 value=0x55f"));
        EXPECT_EQ(mixer->Level(0), masterBefore);
        EXPECT_EQ(mixer->Level(3), synthBefore);
    }

    PrivateMedia sounds;
    WorkingDirectory media{sounds.Path()};
    FakeMixer* mixer = nullptr;
    FakeSequencer* sequencer = nullptr;
    std::unique_ptr<SoundCard> card;
    MidiPlayTest* test = nullptr;  // the card's
};

struct MidiCase {
    const char* name;
    const char* answer;
    const char* state;
    const char* error;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const MidiCase& c, std::ostream* out) { *out << c.name; }

class MidiPlayTestAnswer : public MidiPlayTestBench, public testing::WithParamInterface<MidiCase> {};

}  // namespace

TEST_P(MidiPlayTestAnswer, PlaysTheMelodyAtEightyPercentAndJudgesTheAnswer) {
    const MidiCase& c = GetParam();
    // The first answer goes to the ready prompt, the second to the question about the playback.
    host.AnswerPrompts({"0", c.answer});
    XmlObject request = Request(card->GetName(), "midiPlayTest");
    XmlObject result(card->RunTest(request));

    EXPECT_EQ(result.GetAttributeValue("currentState", ""), c.state) << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), c.error);
    EXPECT_THAT(PromptsShown(host), ElementsAre(readyPrompt, heardPrompt));
    ExpectPlayedAtEightyAndRestored();
}

// The answers are positions in YesNoCancel(): 0 is Yes, 1 is No, 2 is Cancel.
INSTANTIATE_TEST_SUITE_P(Operator, MidiPlayTestAnswer,
                         testing::Values(MidiCase{"YesPasses", "0", "passed", ""},
                                         MidiCase{"NoFails", "1", "failed", "User could not hear test tone"},
                                         MidiCase{"CancelFails", "2", "failed", "Cancel"}),
                         [](const testing::TestParamInfo<MidiCase>& info) { return info.param.name; });

TEST_F(MidiPlayTestBench, CancelledDuringPlaybackReturnsFalseWithoutAsking) {
    host.OnEvent([this](const std::string& event) -> std::string {
        // Cancels from inside the host's callback, at the event reporting 50 percent. The prefix
        // test keeps other events from being parsed.
        if (event.rfind("<diagUpdate", 0) == 0 && XmlObject(event).GetAttributeValue("percentComplete", "") == "50")
            test->Cancel();
        return "";
    });
    EXPECT_FALSE(test->DirectDoRun(Request(card->GetName(), "midiPlayTest")));
    EXPECT_THAT(PromptsShown(host), ElementsAre(readyPrompt));
    ExpectPlayedAtEightyAndRestored();
}
