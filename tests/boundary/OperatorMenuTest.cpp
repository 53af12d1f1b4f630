// rodadev-host's menu of a prompt's choices, numbered from 1: the number typed or scripted, or a
// choice's text, names the component's 0-based button. Checked on its own and against the
// counting prompts the built library sends, where the operator types the number heard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/OperatorMenu.h"
#include "tests/audio/tests/interactive/BoundaryRun.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

using testing::Contains;
using testing::ElementsAre;
using Clock = std::chrono::steady_clock;

namespace {

// Checks the mapping between the numbers an operator sees, counted from 1, and the buttons the
// component expects, counted from 0. The table and the plain tests call the menu functions
// directly with fixed choices. The CountingPrompt tests then run real component tests: each prompt
// event is turned into a menu, the number heard is typed at it, and the resulting button goes back
// as the reply. In this list a count and its menu number coincide, so "3" gives button 2 by either
// reading, and Cancel is button 6, shown as 7.
const std::vector<std::string> countChoices{"1", "2", "3", "4", "5", "6", "Cancel"};

struct TypedCase {
    const char* name;
    std::vector<std::string> choices;
    const char* typed;
    // Counted from 0; nullopt means the typed text names no choice, which differs from button 0.
    std::optional<int> button;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of its raw contents.
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

// The rows pin the limits of each rule. Numbers run from 1 to the number of choices, and "2x" is
// refused rather than read as 2. An empty line counts only when there is a single choice. The
// letters y and n work only where the menu has a Yes or a No, so "n" with Yes and Cancel gives
// nothing.
const TypedCase typedCases[] = {
    {"FirstNumberIsTheFirstButton", YesNoCancel(), "1", 0},
    {"LastNumberIsTheLastButton", YesNoCancel(), "3", 2},
    {"ZeroIsNoChoice", YesNoCancel(), "0", std::nullopt},
    {"NumberPastTheMenuIsNoChoice", YesNoCancel(), "4", std::nullopt},
    {"ChoiceTextInAnyCase", YesNoCancel(), "nO", 1},
    {"CancelByItsText", countChoices, "CANCEL", 6},
    {"CountHeardIsItsOwnChoice", countChoices, "3", 2},
    {"SixBeepsHeard", countChoices, "6", 5},
    {"OtherWordIsNoChoice", YesNoCancel(), "maybe", std::nullopt},
    {"EmptyLineIsNoChoice", YesNoCancel(), "", std::nullopt},
    {"EmptyLineTakesTheOnlyChoice", {"OK"}, "", 0},
    {"NumberPastTheOnlyChoiceIsNoChoice", {"OK"}, "2", std::nullopt},
    {"NumberWithTrailingTextIsNoChoice", YesNoCancel(), "2x", std::nullopt},
    {"YIsYes", YesNoCancel(), "y", 0},
    {"CapitalYIsYes", YesNoCancel(), "Y", 0},
    {"YesInCapitals", YesNoCancel(), "YES", 0},
    {"NIsNo", YesNoCancel(), "n", 1},
    {"CapitalNIsNo", YesNoCancel(), "N", 1},
    {"NoInLowerCase", YesNoCancel(), "no", 1},
    {"CIsNoLetterOfCancel", YesNoCancel(), "c", std::nullopt},
    {"YAmongCountsIsNoChoice", countChoices, "y", std::nullopt},
    {"YAtAnOkIsNoChoice", {"OK"}, "y", std::nullopt},
    {"NWithoutANoIsNoChoice", {"Yes", "Cancel"}, "n", std::nullopt},
};

class TypedAnswer : public testing::TestWithParam<TypedCase> {};

}  // namespace

TEST_P(TypedAnswer, NamesTheButtonOfTheMenuNumberOrTheChoiceText) {
    const TypedCase& c = GetParam();
    EXPECT_EQ(ButtonOfTyped(c.typed, c.choices), c.button);
}

INSTANTIATE_TEST_SUITE_P(Menu, TypedAnswer, testing::ValuesIn(typedCases),
                         [](const testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

// MenuEcho takes the button counted from 0 and prints the menu number, so button 6 of the counts
// reads "7 (Cancel)".
TEST(OperatorMenu, NumbersTheChoicesFromOneOnTheScreenInTheCueAndInTheEcho) {
    EXPECT_THAT(MenuLines("Did you hear a tone?", YesNoCancel()),
                ElementsAre("? Did you hear a tone?", "    1) Yes", "    2) No", "    3) Cancel"));
    EXPECT_EQ(MenuCue(YesNoCancel()), "answer (1-3): ");
    EXPECT_EQ(MenuCue({"OK"}), "answer (Enter = 1): ");
    EXPECT_EQ(MenuEcho(0, YesNoCancel()), "1 (Yes)");
    EXPECT_EQ(MenuEcho(6, countChoices), "7 (Cancel)");
}

TEST(OperatorMenu, HintSaysEnterForOneChoiceAndTheLettersForYesOrNo) {
    EXPECT_EQ(MenuHint({"OK"}), "please press Enter for OK (or type 1 or its text)");
    EXPECT_EQ(MenuHint(YesNoCancel()),
              "please answer with a number from 1 to 3 or a choice's text (y or n for Yes or No)");
    EXPECT_EQ(MenuHint(countChoices), "please answer with a number from 1 to 7 or a choice's text");
}

// The upper limit comes from the list itself, so with no choices even 1 names no button.
TEST(OperatorMenu, ScriptedNumberOneIsTheFirstChoice) {
    EXPECT_EQ(ButtonOfNumber(1, YesNoCancel()), 0);
    EXPECT_EQ(ButtonOfNumber(3, YesNoCancel()), 2);
    EXPECT_EQ(ButtonOfNumber(0, YesNoCancel()), std::nullopt);
    EXPECT_EQ(ButtonOfNumber(4, YesNoCancel()), std::nullopt);
    EXPECT_EQ(ButtonOfNumber(1, {}), std::nullopt);
}

namespace {

// The operator at the host's menu: reads the prompt the component sent and types what was heard.
class CountingPrompt : public BoundaryRun {
protected:
    // Answers one prompt and keeps its menu for later checks. The reply carries the button, not
    // the number typed: "3" among the counts is sent as 2. Text that names no choice is sent as
    // -1.
    std::string Typed(const std::string& prompt, const std::string& heard) {
        OperatorPrompt shown = ReadPrompt(prompt);
        menus.push_back(MenuLines(shown.message, shown.options));
        std::optional<int> button = ButtonOfTyped(heard, shown.options);
        return "<reply value=\"" + std::to_string(button.value_or(-1)) + "\"/>";
    }

    // One entry for each prompt answered through Typed, in the order they came.
    std::vector<std::vector<std::string>> menus;
};

}  // namespace

TEST_F(CountingPrompt, TypingTheNumberOfBeepsHeardPassesTheRandomToneTest) {
    std::string heard;
    host.OnEvent([&](const std::string& event) -> std::string {
        // Other events get an empty reply, and only prompts reach ReadPrompt.
        if (!IsPrompt(event)) return "";
        // A prompt with a single choice has nothing to count, so its only button is pressed.
        if (ReadPrompt(event).options.size() == 1) return Typed(event, "1");
        int beeps = 0;
        // Zero entries are not beeps and are skipped: counts of 1193, 0, 1193, 0 make two beeps,
        // so "2" is typed and button 1 is sent.
        for (unsigned long count : console->ToneCounts()) beeps += count != 0;
        heard = std::to_string(beeps);
        return Typed(event, heard);
    });
    XmlObject result = Run(speaker, "randomToneTest", "retries=\"0\" frequency=\"1000\"");

    EXPECT_EQ(StateOf(result), "passed") << "typed " << heard << "\n" << result.GetXmlString();
    // Stops the test here if a prompt is missing, since the next check indexes the second menu.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_THAT(menus[1], Contains("    " + heard + ") " + heard)) << "the count heard is its own menu number";
}

TEST_F(CountingPrompt, TypingTheNumberHeardPassesTheWaveChannel) {
    std::string heard;
    host.OnEvent([&](const std::string& event) -> std::string {
        if (!IsPrompt(event)) return "";
        // The voice file says its number: "WAVE4.WAV" is heard as 4.
        for (auto deadline = Clock::now() + std::chrono::seconds(10); player.Runs().empty() && Clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::vector<std::string>> runs = player.Runs();
        // Takes the fifth character of the last run's first argument. If nothing was played before
        // the deadline, the text stays empty, which names no choice in a menu of several, and the
        // test fails with an empty "typed" in its message.
        heard = runs.empty() ? "" : runs.back().at(0).substr(4, 1);
        return Typed(event, heard);
    });
    XmlObject result =
        Run(card, "waveChannelTest", "retries=\"0\" leftChannel=\"0\" rightChannel=\"0\" promptDelay=\"1\"");

    EXPECT_EQ(StateOf(result), "passed") << "typed " << heard << "\n" << result.GetXmlString();
    // With no retries the component asks once, so a second menu would mean that the first answer
    // was not accepted.
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_THAT(menus[0], Contains("    " + heard + ") " + heard));
}
