// The speaker's continuous and random tone tests, run through the built library on the
// bench's console, with a host that answers the operator's questions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/tests/interactive/BoundaryRun.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using Clock = std::chrono::steady_clock;

namespace {

// The parameterized tests install a host callback that answers the prompts and notes the time at
// the prompt before the sound and at the question after it. They then run the test on the speaker
// and compare the result, the counts the console logged and the prompts shown. The callbacks write
// to locals of the test body by reference, and the body reads these after Run has returned. The
// cancel test uses a second thread instead, which watches the console until the tone is on.
const OperatorPrompt readyPrompt{"", "Are you ready to test the speaker?", "button", {"OK"}};
const OperatorPrompt heardPrompt{"", "Did you hear a tone?", "button", YesNoCancel()};

std::string Reply(int button) { return "<reply value=\"" + std::to_string(button) + "\"/>"; }

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

struct ToneCase {
    const char* name;
    const char* frequency;  // the run's attribute text; null: no attribute
    int answer;
    const char* state;
    const char* error;
    // 1190000 divided by the frequency, rounded down: 900 gives 1322. Text with no number in front
    // is expected to give 0, which is silence.
    unsigned long count;  // KIOCSOUND count of the tone
};

void PrintTo(const ToneCase& c, std::ostream* out) { *out << c.name; }

class ToneTestAnswer : public BoundaryRun, public testing::WithParamInterface<ToneCase> {};

class ToneTest : public BoundaryRun {};

}  // namespace

// Each case costs one two-second tone; they run as processes of their own, side by side.
TEST_P(ToneTestAnswer, SoundsTheRunsFrequencyForTwoSecondsAndJudgesTheAnswer) {
    const ToneCase& c = GetParam();
    Clock::time_point toneStarted, questionAsked;
    host.OnEvent([&](const std::string& event) -> std::string {
        if (!IsPrompt(event)) return "";
        if (ReadPrompt(event).message == readyPrompt.message) {
            // Noted before the reply, because the tone starts only after it; a clock started later
            // could make a full tone look too short.
            toneStarted = Clock::now();
            return Reply(0);
        }
        questionAsked = Clock::now();
        return Reply(c.answer);
    });
    std::string attributes = "retries=\"0\"";
    // A null leaves the attribute out altogether, which is how the case without a frequency
    // reaches the expected 900.
    if (c.frequency) attributes += std::string(" frequency=\"") + c.frequency + "\"";
    XmlObject result = Run(speaker, "continuousToneTest", attributes);

    EXPECT_EQ(StateOf(result), c.state) << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), c.error);
    EXPECT_THAT(console->ToneCounts(), ElementsAre(c.count, 0ul)) << "the tone, then silence";
    EXPECT_THAT(PromptsShown(host), ElementsAre(readyPrompt, heardPrompt));
    // Only a lower bound is checked, since a busy machine can stretch the span but not shorten it.
    EXPECT_GE(SecondsBetween(toneStarted, questionAsked), 1.95) << "the tone sounds for two seconds";
}

// The leading blank and the unit in " 5500Hz" must not matter: the expected count is 1190000 /
// 5500, or 216.
INSTANTIATE_TEST_SUITE_P(
    Operator, ToneTestAnswer,
    testing::Values(ToneCase{"YesAtNineHundredWithoutFrequency", nullptr, 0, "passed", "", 1190000 / 900},
                    ToneCase{"NoToSilenceFromText", "abc", 1, "failed", "User could not hear test tone", 0},
                    ToneCase{"CancelAboveTheAdvertisedMaximum", " 5500Hz", 2, "failed", "Cancel", 1190000 / 5500}),
    [](const testing::TestParamInfo<ToneCase>& info) { return info.param.name; });

TEST_F(ToneTest, CancelledWhileSoundingEndsWithoutTheQuestion) {
    std::atomic<bool> sent{false};
    std::thread canceller([&] {
        // The host's cancel arrives on a thread of its own once the tone is on.
        for (auto deadline = Clock::now() + std::chrono::seconds(5); Clock::now() < deadline;) {
            // A first logged count means the tone is on; a cancel sent sooner would not test a
            // cancel during the sound. If no tone comes within five seconds the loop ends, so the
            // join returns and the check of `sent` fails.
            if (!console->ToneCounts().empty()) {
                Cancel(speaker, "continuousToneTest");
                sent = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    XmlObject result = Run(speaker, "continuousToneTest", "frequency=\"440\"");
    canceller.join();

    ASSERT_TRUE(sent);
    EXPECT_EQ(StateOf(result), "canceled") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "");
    // 1190000 / 440 is 2704 in whole numbers, and the 0 after it shows that a canceled run still
    // switches the speaker off.
    EXPECT_THAT(console->ToneCounts(), ElementsAre(1190000ul / 440, 0ul)) << "the tone still ends";
    EXPECT_THAT(PromptsShown(host), ElementsAre(readyPrompt));
}

namespace {

class RandomToneTest : public BoundaryRun, public testing::WithParamInterface<bool> {};

const std::vector<std::string> countButtons{"1", "2", "3", "4", "5", "6", "Cancel"};

}  // namespace

// Each case costs one six-second beep phase; they run as processes of their own.
TEST_P(RandomToneTest, PassesOnlyWhenTheAnswerIsTheNumberOfBeepsSounded) {
    bool answerRight = GetParam();
    Clock::time_point beepsStarted, questionAsked;
    int beeps = 0;
    host.OnEvent([&](const std::string& event) -> std::string {
        if (!IsPrompt(event)) return "";
        // The opening prompt has the single button OK, while the question has seven, so the number
        // of options tells them apart.
        if (ReadPrompt(event).options.size() == 1) {
            beepsStarted = Clock::now();
            return Reply(0);
        }
        questionAsked = Clock::now();
        // Each beep logs its count and then 0, so the entries that are not 0 are the beeps: 1190,
        // 0, 1190, 0 makes two.
        for (unsigned long count : console->ToneCounts()) beeps += count != 0;
        int wrongButton = beeps % 6;  // the button of the next count up, or "1" after six
        // Buttons are numbered from 0: after three beeps the right reply is 2, the button "3", and
        // the wrong one is 3, the button "4".
        return Reply(answerRight ? beeps - 1 : wrongButton);
    });
    XmlObject result = Run(speaker, "randomToneTest", "retries=\"0\" frequency=\"1000\"");

    // With no beeps the right answer would have been button -1, and above six there is no button
    // for it, so the later checks would mean nothing.
    ASSERT_GE(beeps, 1);
    ASSERT_LE(beeps, 6);
    std::vector<unsigned long> expectedCounts;
    // At 1000 hertz the count is 1190000 / 1000, or 1190.
    for (int beep = 0; beep < beeps; ++beep) expectedCounts.insert(expectedCounts.end(), {1190ul, 0ul});
    EXPECT_THAT(console->ToneCounts(), ElementsAreArray(expectedCounts)) << "each beep on, then off";
    EXPECT_EQ(StateOf(result), answerRight ? "passed" : "failed") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), answerRight ? "" : "User could not hear test tone");
    EXPECT_THAT(PromptsShown(host),
                ElementsAre(OperatorPrompt{"", "Prepare to count the number of speaker beeps", "", {"OK"}},
                            OperatorPrompt{"", "How many beeps did you hear?", "", countButtons}));
    EXPECT_GE(SecondsBetween(beepsStarted, questionAsked), 5.95) << "six seconds whatever the count";
}

INSTANTIATE_TEST_SUITE_P(Operator, RandomToneTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "RightCount" : "WrongCount";
                         });
