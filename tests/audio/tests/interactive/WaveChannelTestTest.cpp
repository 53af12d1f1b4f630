/*
 * Exercises the wave channel test and the prompt it shows while sound is playing. The prompt waits
 * for the operator on a thread of its own, and the test polls isFinished meanwhile; a failure on
 * that thread is kept until RethrowFailure brings it to the caller. The cases use the prompt alone
 * first and then a run through the card, and check that the mixer levels are back after the run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/WaveChannelPrompt.h"
#include "audio/tests/interactive/WaveChannelTest.h"
#include "common/VokError.h"
#include "tests/audio/tests/interactive/InteractiveBench.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int masterBefore = 30 * 256 + 80;
constexpr int waveBefore = 60 * 256 + 10;

class WaveChannelBench : public InteractiveBench {
protected:
    void SetUp() override {
        InteractiveBench::SetUp();
        mixer = &AddMixer();
        player = &AddPlayer();
        mixer->SetLevel(0, masterBefore);
        mixer->SetLevel(4, waveBefore);
        mixer->ClearWrites();
        card = std::make_unique<SoundCard>("Audio1");
        test = new WaveChannelTest(card.get());
        card->AddTest(test);
    }

    XmlObject Run(const std::string& attributes) {
        XmlObject request = Request(card->GetName(), "waveChannelTest", attributes);
        return XmlObject(card->RunTest(request));
    }

    // Polls as the test does; false when the prompt has not finished within five seconds.
    static bool Finishes(const WaveChannelPrompt& prompt) {
        // The steady clock is not moved by changes of the system time, so the five seconds hold.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!prompt.isFinished()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    FakeMixer* mixer = nullptr;
    FakePlayer* player = nullptr;
    std::unique_ptr<SoundCard> card;
    WaveChannelTest* test = nullptr;  // the card's
};

}  // namespace

// With no channel to test there is neither prompt nor playback, yet both levels are still written
// back, wave on channel 4 before master on channel 0.
TEST_F(WaveChannelBench, WithEveryChannelOffOnlyPutsTheLevelsBack) {
    XmlObject result = Run("leftChannel=\"0\" rightChannel=\"0\" multiChannel=\"0\"");

    EXPECT_EQ(result.GetAttributeValue("currentState", ""), "passed") << result.GetXmlString();
    EXPECT_THAT(PromptsShown(host), IsEmpty());
    EXPECT_THAT(player->Runs(), IsEmpty());
    EXPECT_THAT(mixer->Writes(), ElementsAre("write ch=4 value=0x3c0a", "write ch=0 value=0x1e50"));
}

TEST_F(WaveChannelBench, PromptAnswersOnItsOwnThread) {
    test->SetParameters();
    // Guards answeredOn, which the prompt's thread writes and this one reads.
    std::mutex mutex;
    std::thread::id answeredOn;
    host.OnEvent([&](const std::string& event) -> std::string {
        if (!IsPrompt(event)) return "";
        std::lock_guard<std::mutex> lock(mutex);
        answeredOn = std::this_thread::get_id();
        // The reply's value must come out of GetResult as the number 4.
        return "<reply value=\"4\"/>";
    });
    WaveChannelPrompt prompt(test);
    prompt.SetCaption("[R] Enter number you are hearing");
    ASSERT_TRUE(prompt.start());
    ASSERT_TRUE(Finishes(prompt));

    EXPECT_EQ(prompt.GetResult(), 4);
    EXPECT_NO_THROW(prompt.RethrowFailure());
    EXPECT_EQ(prompt.GetTest(), test);
    std::lock_guard<std::mutex> lock(mutex);
    // Equal ids would mean the prompt had blocked the caller, which could then not keep the sound
    // playing.
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_THAT(PromptsShown(host), ElementsAre(OperatorPrompt{
                                        "", "[R] Enter number you are hearing", "", {"1", "2", "3", "4", "5", "6"}}));
}

TEST_F(WaveChannelBench, PromptThatFailsStillFinishesAndTheRunEndsWithItsError) {
    // A reply that is not XML is refused on the prompt's thread.
    host.OnEvent([](const std::string& event) -> std::string { return IsPrompt(event) ? "no answer" : ""; });
    test->SetParameters();
    WaveChannelPrompt prompt(test);
    ASSERT_TRUE(prompt.start());
    ASSERT_TRUE(Finishes(prompt)) << "a failed prompt must not keep the test playing for ever";
    // A failed prompt reports no number, so a caller learns the cause from RethrowFailure and not
    // from the result.
    EXPECT_EQ(prompt.GetResult(), WaveChannelPrompt::noAnswer);
    EXPECT_THROW(prompt.RethrowFailure(), VokError);

    // Leaves the multi channel part on by default. The prompt fails there too, and this time the
    // error must reach the result element.
    XmlObject result = Run("leftChannel=\"0\" rightChannel=\"0\" promptDelay=\"1\"");
    EXPECT_EQ(result.GetAttributeValue("currentState", ""), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "Invalid prompt reply");
    // One playback was started before the failure, and none followed it.
    EXPECT_EQ(player->Runs().size(), 1u);
    EXPECT_EQ(mixer->Level(0), masterBefore) << "the levels go back whatever ends the run";
    EXPECT_EQ(mixer->Level(4), waveBefore);
}
