/*
 * Follows the mixer level through the steps of the volume tests, once to a good end and once with
 * a playback that fails. The steps are 10, 30, 60 and 90 percent, and the levels found before the
 * run must return either way. Run hands a new test to the card and starts it from a request, so
 * errors arrive in the result element rather than as exceptions.
 */
#include <gmock/gmock.h>
#include "tests/harness/PrivateMedia.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/MidiVolumeTest.h"
#include "audio/tests/interactive/MixerVolumeTest.h"
#include "common/VokError.h"
#include "tests/audio/tests/interactive/InteractiveBench.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

using testing::ElementsAre;

namespace {

constexpr int masterBefore = 30 * 256 + 80;
// Right 60 and left 10, which is 0x3c0a in the restoring write.
constexpr int waveBefore = 60 * 256 + 10;

const OperatorPrompt preparePrompt{"", "Prepare to listen to the playback", "", {"OK"}};

// A mixer volume test whose player fails at the second level step.
class BrokenPlayerVolumeTest : public MixerVolumeTest {
public:
    using MixerVolumeTest::MixerVolumeTest;
    // Succeeds once and throws at the second call; otherwise it plays nothing, so this case needs
    // no sequencer or player.
    void Play() override {
        if (++plays == 2) throw VokError("Player broke", "play", "");
    }
    int plays = 0;
};

class VolumeTestBench : public InteractiveBench {
protected:
    void SetUp() override {
        InteractiveBench::SetUp();
        mixer = &AddMixer();
        mixer->SetLevel(0, masterBefore);
        mixer->SetLevel(4, waveBefore);
        mixer->ClearWrites();
        card = std::make_unique<SoundCard>("Audio1");
    }

    // The card keeps the test, so callers pass a new object and do not delete it.
    XmlObject Run(::Test* test, const std::string& attributes) {
        card->AddTest(test);
        XmlObject request = Request(card->GetName(), test->GetName(), attributes);
        return XmlObject(card->RunTest(request));
    }

    PrivateMedia sounds;
    WorkingDirectory media{sounds.Path()};
    FakeMixer* mixer = nullptr;
    std::unique_ptr<SoundCard> card;
};

}  // namespace

// With left and multi channel off, the steps touch the high byte alone: 10 percent on the right is
// 0xa00 and 90 is 0x5a00. Each step writes channel 0 and then 4, and the last two writes restore
// both.
TEST_F(VolumeTestBench, MidiVolumeTestPlaysTheMelodyAtEachStepOnMasterAndWave) {
    FakeSequencer& sequencer = AddSequencer();
    host.AnswerPrompts({"0", "0"});
    XmlObject result = Run(new MidiVolumeTest(card.get(), "midiVolumeTest"), "leftChannel=\"0\" multiChannel=\"0\"");

    EXPECT_EQ(result.GetAttributeValue("currentState", ""), "passed") << result.GetXmlString();
    EXPECT_THAT(PromptsShown(host),
                ElementsAre(preparePrompt,
                            OperatorPrompt{"", "Did the volume increase for the right channel?", "", YesNoCancel()}));
    EXPECT_THAT(mixer->Writes(),
                ElementsAre("write ch=0 value=0xa00", "write ch=4 value=0xa00", "write ch=0 value=0x1e00",
                            "write ch=4 value=0x1e00", "write ch=0 value=0x3c00", "write ch=4 value=0x3c00",
                            "write ch=0 value=0x5a00", "write ch=4 value=0x5a00", "write ch=0 value=0x1e50",
                            "write ch=4 value=0x3c0a"));
    std::vector<unsigned char> melody = FileBytes(BinaryDirectory() + "/media/Zordiag.mid");
    ASSERT_FALSE(melody.empty());
    std::vector<unsigned char> fourTimes;
    // One whole melody is expected for each of the four level steps, back to back.
    for (int step = 0; step < 4; ++step) fourTimes.insert(fourTimes.end(), melody.begin(), melody.end());
    EXPECT_EQ(sequencer.Received(fourTimes.size()), fourTimes);
}

// No attributes are given, so the left channel comes first, in the low byte: 0xa, then 0x1e. The
// second playback throws, and the next write is already the restore to 0x1e50, with no step to 60
// or 90.
TEST_F(VolumeTestBench, FailingPlaybackPutsTheLevelBackAndEndsWithThePlayersError) {
    XmlObject result = Run(new BrokenPlayerVolumeTest(card.get(), "mixerVolumeTest"), "");

    EXPECT_EQ(result.GetAttributeValue("currentState", ""), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Player broke");
    EXPECT_THAT(PromptsShown(host), ElementsAre(preparePrompt)) << "no question after a failed playback";
    EXPECT_THAT(mixer->Writes(),
                ElementsAre("write ch=0 value=0xa", "write ch=0 value=0x1e", "write ch=0 value=0x1e50"));
}
