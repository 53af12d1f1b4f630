// Reading which try runs from the prompts' try marks and the tests' captions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/report/PromptTry.h"

namespace {

// One message and the mark expected from it. When question is null the test never looks at word
// and number.
struct MarkRow {
    const char* message;
    // Null when the message carries no mark.
    const char* question;
    const char* word;
    int number;
};

// A mark needs a question before it, a word, a space, "#" and digits, and its closing parenthesis
// must end the message, so even one trailing space rules it out. The word may be in another
// language or contain spaces, but not "#" or ")". 99999999999 does not fit an int and gives no
// mark instead of a wrong number.
const MarkRow markRows[] = {
    {"Did you hear a tone?", nullptr, nullptr, 0},
    {"Did you hear a tone? (try #2)", "Did you hear a tone?", "try", 2},
    {"Ton geh\xc3\xb6rt? (Versuch #3)", "Ton geh\xc3\xb6rt?", "Versuch", 3},
    {"Plug in (the cable) (try #12)", "Plug in (the cable)", "try", 12},
    {"Line one\nline two (try #2)", "Line one\nline two", "try", 2},
    {"Two words (next try #4)", "Two words", "next try", 4},
    {"", nullptr, nullptr, 0},
    {"(try #2)", nullptr, nullptr, 0},
    {"Ask (try #2) again", nullptr, nullptr, 0},
    {"Ask (try #2) ", nullptr, nullptr, 0},
    {"Ask ( #2)", nullptr, nullptr, 0},
    {"Ask (#2)", nullptr, nullptr, 0},
    {"Ask (try 2)", nullptr, nullptr, 0},
    {"Ask (try #)", nullptr, nullptr, 0},
    {"Ask (try #2x)", nullptr, nullptr, 0},
    {"Ask (a#b #2)", nullptr, nullptr, 0},
    {"Ask (try) #2)", nullptr, nullptr, 0},
    {"Ask (try #99999999999)", nullptr, nullptr, 0},
};

TEST(PromptTry, ReadsTheMarkAtTheEndOfAMessageOnly) {
    for (const MarkRow& row : markRows) {
        const std::optional<PromptTry::Mark> mark = PromptTry::MarkOf(row.message);
        if (!row.question) {
            EXPECT_FALSE(mark) << row.message;
            continue;
        }
        // The mark is dereferenced below, so a missing one must end the test here.
        ASSERT_TRUE(mark) << row.message;
        EXPECT_EQ(mark->question, row.question) << row.message;
        EXPECT_EQ(mark->word, row.word) << row.message;
        EXPECT_EQ(mark->number, row.number) << row.message;
    }
}

// One step of a run: the text that arrives, whether reading it must report a later try, and the
// try number that must hold afterwards.
struct Event {
    bool prompt;
    const char* text;
    bool laterTry;
    int number;
};

// A try the prompt's mark opened is not opened again by its first caption; a mark naming an
// earlier try changes nothing.
TEST(PromptTry, FollowsTheTryFromMarksAndFirstCaptions) {
    // All events go through this one object, so each row builds on the state left by the rows
    // before it and cannot be moved alone. The second caption that starts over at 1000 Hz opens
    // try 2, the prompt's mark lifts it to 3, and the last caption, with no new mark before it,
    // opens 4.
    PromptTry tries(MeasurementPlan("frequencyResponseTest", {{"extFreq", "1"}}));
    const Event events[] = {
        {false, "", false, 1},
        {false, "dB: 80.00 ..  ", false, 1},
        {false, "dB: 80.00 ..  40.00 ..  ", false, 1},
        {false, "dB: 80.00 ..  ", true, 2},
        {true, "Connect the cable (try #3)", true, 3},
        {false, "dB: 80.00 ..  ", false, 3},
        {false, "dB: 80.00 ..  40.00 ..  ", false, 3},
        {true, "Connect the cable (try #2)", false, 3},
        {true, "Connect the cable", false, 3},
        {false, "dB: 81.00 ..  ", true, 4},
    };
    EXPECT_EQ(tries.Number(), 1);
    for (const Event& event : events) {
        const bool later = event.prompt ? tries.ReadPrompt(event.text) : tries.ReadCaption(event.text).laterTry;
        EXPECT_EQ(later, event.laterTry) << event.text;
        EXPECT_EQ(tries.Number(), event.number) << event.text;
    }
}

// The captions use translated words, yet the readings carry the plan's own names: "Prim\xc3\xa4r"
// comes back as "Primary" and "Sekund\xc3\xa4r" as "Secondary".
TEST(PromptTry, ACaptionGivesTheLevelsThePlanReadsInIt) {
    PromptTry tries(MeasurementPlan("harmonicDistortionTest", {{"TestRecordingFormat", "SelectStereo"}}));
    const PromptTry::Caption primary = tries.ReadCaption("Prim\xc3\xa4r dB((L)eft): 80.00, dB((R)ight): 79.00");
    ASSERT_EQ(primary.readings.size(), 2u);
    EXPECT_EQ(primary.readings[1].quantity, "Primary");
    EXPECT_DOUBLE_EQ(primary.readings[1].level, 79.0);
    EXPECT_EQ(tries.ReadCaption("Sekund\xc3\xa4r dB((L)eft): 60.00, dB((R)ight): 59.00").readings.at(0).quantity,
              "Secondary");
    // A primary level after a secondary one means that the test has started over, so this caption
    // opens a later try.
    EXPECT_TRUE(tries.ReadCaption("Prim\xc3\xa4r dB((L)eft): 80.00, dB((R)ight): 79.00").laterTry);
    EXPECT_TRUE(tries.ReadCaption("Waiting").readings.empty());
}

}  // namespace
