// The sound card's wave channel test, run through the built library on the bench's mixer and
// player, with an operator who answers on the prompt's own thread while the file plays on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/tests/interactive/BoundaryRun.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

using testing::Each;
using testing::ElementsAre;
using testing::Ge;
using Clock = std::chrono::steady_clock;

namespace {

// The operator here really listens: when a question opens, the callback waits until the player has
// run some more times, takes the number from the name of the last file played, and answers with it
// or with another. This happens on the prompt's thread while the test body waits in Run. What the
// callback notes is therefore kept under a mutex, and the body reads it once Run has returned.
constexpr int masterBefore = 30 * 256 + 80;
constexpr int waveBefore = 60 * 256 + 10;
const std::vector<std::string> numberButtons{"1", "2", "3", "4", "5", "6"};

// The button that names "WAVEn.WAV": n - 1; -1 for any other file.
int ButtonOf(const std::string& file) {
    if (file.size() != 9 || file.compare(0, 4, "WAVE") != 0 || file.compare(5, 4, ".WAV") != 0) return -1;
    // The digit stands at index 4, so "WAVE3.WAV" gives '3' - '1', the button 2.
    return file[4] - '1';
}

class WaveChannelTest : public BoundaryRun {
protected:
    void SetUp() override {
        BoundaryRun::SetUp();
        mixer->SetLevel(0, masterBefore);
        mixer->SetLevel(4, waveBefore);
        mixer->ClearWrites();
    }

    // Answers each channel's question once the file has played `plays` times since it was
    // asked: with the file's number when `right` says so for that question, else with another.
    void Operator(std::vector<bool> right, std::size_t plays) {
        // `right` and `plays` are captured by value because the callback is called long after
        // Operator has returned.
        host.OnEvent([this, right, plays](const std::string& event) -> std::string {
            if (!IsPrompt(event)) return "";
            std::size_t question;
            {
                // The lock covers only the notes and is released before the wait below. The number
                // of prompts seen so far gives the index of this question.
                std::lock_guard<std::mutex> lock(mutex);
                promptThreads.push_back(std::this_thread::get_id());
                question = promptThreads.size() - 1;
            }
            // Only runs that begin after this point count, so whatever played before the question
            // cannot satisfy the wait.
            std::size_t before = player.Runs().size();
            // The limit keeps a player that has stopped from hanging the test; the check of
            // `playsBeforeAnswer` then reports it.
            auto deadline = Clock::now() + std::chrono::seconds(10);
            while (player.Runs().size() < before + plays && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::vector<std::vector<std::string>> runs = player.Runs();
            // With no new run the answer falls back to button 0, which also avoids reading the
            // last entry of a list that may be empty.
            int heard = runs.size() > before ? ButtonOf(runs.back().at(0)) : 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                playsBeforeAnswer.push_back(runs.size() - before);
            }
            bool correct = question < right.size() && right[question];
            // The wrong answer is the next button, wrapping at six: after "WAVE6.WAV", button 5,
            // it is button 0. It is thus a real button but not the right one.
            return "<reply value=\"" + std::to_string(correct ? heard : (heard + 1) % 6) + "\"/>";
        });
    }

    std::mutex mutex;
    std::vector<std::thread::id> promptThreads;
    std::vector<std::size_t> playsBeforeAnswer;
};

}  // namespace

TEST_F(WaveChannelTest, PlaysOnUntilTheOperatorAnswersAndFailsTheChannelAnsweredWrongly) {
    Operator({true, false}, 2);
    XmlObject result = Run(card, "waveChannelTest", "retries=\"0\" multiChannel=\"0\" volume=\"70\" promptDelay=\"1\"");

    EXPECT_EQ(StateOf(result), "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "No output from Right channel") << "the left channel was answered rightly";
    EXPECT_THAT(PromptsShown(host),
                ElementsAre(OperatorPrompt{"", "[L] Enter number you are hearing", "", numberButtons},
                            OperatorPrompt{"", "[R] Enter number you are hearing", "", numberButtons}));
    // 70 is 0x46, in the low byte for the left side and in the high byte for the right. The last
    // two writes are the levels from the setup, 0x3c0a for wave and 0x1e50 for master.
    EXPECT_THAT(mixer->Writes(),
                ElementsAre("write ch=0 value=0x46", "write ch=4 value=0x46", "write ch=0 value=0x4600",
                            "write ch=4 value=0x4600", "write ch=4 value=0x3c0a", "write ch=0 value=0x1e50"))
        << "70 on one side of master and wave per channel, then wave and master as before";
    EXPECT_THAT(playsBeforeAnswer, ElementsAre(Ge(2u), Ge(2u))) << "the file plays on while the question is open";
    // An answer given on the thread that called Run would mean that the prompt had held up the run
    // itself.
    for (std::thread::id id : promptThreads) EXPECT_NE(id, std::this_thread::get_id());
    std::vector<std::vector<std::string>> runs = player.Runs();
    // Two questions that each waited for two more plays make at least four.
    ASSERT_GE(runs.size(), 4u);
    for (const std::vector<std::string>& run : runs) EXPECT_NE(ButtonOf(run.at(0)), -1) << run.at(0);
}

TEST_F(WaveChannelTest, PassesWhenTheOperatorNamesTheNumberPlayed) {
    Operator({true}, 1);
    XmlObject result = Run(card, "waveChannelTest",
                           "retries=\"0\" leftChannel=\"0\" rightChannel=\"0\" volume=\"40\" promptDelay=\"1\"");

    EXPECT_EQ(StateOf(result), "passed") << result.GetXmlString();
    EXPECT_THAT(PromptsShown(host),
                ElementsAre(OperatorPrompt{"", "[M] Enter number you are hearing", "", numberButtons}));
    // 40 is 0x28, and the multi channel phase sets it on both sides, hence 0x2828.
    EXPECT_THAT(mixer->Writes(), ElementsAre("write ch=0 value=0x2828", "write ch=4 value=0x2828",
                                             "write ch=4 value=0x3c0a", "write ch=0 value=0x1e50"));
    // With left and right switched off, progress goes straight from 0 to 75, where the multi
    // channel phase begins.
    EXPECT_THAT(Progress(), ElementsAre("0 ", "75 ", "75 testing multi channel...", "75 ", "100 "));
    EXPECT_EQ(mixer->Level(0), masterBefore);
    EXPECT_EQ(mixer->Level(4), waveBefore);
}
