// Following a run's tries, announcements and prompts from the events alone.
#include <gtest/gtest.h>

#include "host/report/RunJournal.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::Update;

// Each call gives a fresh journal, since tries carry on from event to event and would run over
// into the next test.
RunJournal Journal(const std::string& test) { return RunJournal(1, MeasurementPlan(test, {{"extFreq", "1"}})); }

// One try number for each announcement, in order, so a single comparison checks both how many
// captions were announced and where a new try began.
std::vector<int> TriesOf(const RunJournal& journal) {
    std::vector<int> tries;
    for (const RunJournal::Announcement& announcement : journal.Announcements())
        tries.push_back(announcement.tryNumber);
    return tries;
}

// Two tries that measured the same levels word for word still count as two.
TEST(RunJournal, FrequencyResponseTryStartsAgainWithItsFirstCaption) {
    RunJournal journal = Journal("frequencyResponseTest");
    for (const char* caption :
         {"", "dB: 80.00 ..  ", "dB: 80.00 ..  40.00 ..  ", "dB: 80.00 ..  ", "dB: 80.00 ..  40.00 ..  "})
        journal.Update(Update("frequencyResponseTest", 0, caption));
    // The closing event repeats the caption before it and must add neither an announcement nor a
    // try.
    journal.Update(Update("frequencyResponseTest", 100, "dB: 80.00 ..  40.00 ..  "));
    // The empty caption announces nothing. The next two are try 1; going back to the caption with
    // 80.00 alone opens try 2, and the longer one after it belongs to that try.
    EXPECT_EQ(TriesOf(journal), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(journal.CurrentTry(), 2);
}

// The harmonic distortion test sends its caption again with each progress step.
TEST(RunJournal, ProgressStepsRepeatingACaptionAnnounceNothing) {
    RunJournal journal = Journal("harmonicDistortionTest");
    const std::pair<int, const char*> events[] = {{0, ""},
                                                  {0, "Primary dB((L)eft): 80.00"},
                                                  {33, "Primary dB((L)eft): 80.00"},
                                                  {33, "Secondary dB((L)eft): 70.00"},
                                                  {50, "Secondary dB((L)eft): 70.00"},
                                                  {50, "Primary dB((L)eft): 80.00"},
                                                  {33, "Primary dB((L)eft): 80.00"},
                                                  {100, "Primary dB((L)eft): 80.00"}};
    for (const auto& [percent, caption] : events) journal.Update(Update("harmonicDistortionTest", percent, caption));
    // Primary at 0 and Secondary at 33 are announced in try 1, and Primary coming back at 50 opens
    // try 2. The repeats at 33, 50 and 100 add nothing, nor does the one where the percentage
    // falls from 50 back to 33.
    EXPECT_EQ(TriesOf(journal), (std::vector<int>{1, 1, 2}));
    // Stops the test here if the count is wrong, as the next line indexes the second announcement.
    ASSERT_EQ(journal.Announcements().size(), 3u);
    EXPECT_EQ(journal.Announcements()[1].readings.at(0).quantity, "Secondary");
}

// A later try's first caption comes at the percentage the try before ended with, and its own
// progress step keeps that percentage: the caption is a new try, the step that repeats it none.
TEST(RunJournal, AStepAtTheSamePercentageIsNoCaptionOfItsOwn) {
    const struct {
        const char* test;
        const char* caption;
        int step;
    } tests[] = {{"harmonicDistortionTest", "Primary dB((L)eft): -99.00", 33},
                 {"volumeLoopbackToMicTest", "dB((L)eft): -99.00", 50},
                 {"internalLoopbackToLineTest", "dB: -99.00  NoiseLevel: 2", 50}};
    // The three tests differ in the wording of their caption and in the percentage of their step,
    // yet must be followed by the same rule.
    for (const auto& each : tests) {
        RunJournal journal(1, MeasurementPlan(each.test, {{"minPowerdB", "60"}}));
        // With a step of 33: the caption at 0 opens try 1 and its repeat at 33 is that try's
        // progress. The second event at 33 is the first caption of try 2, the third is the
        // progress of try 2, and 100 closes it. Three equal events in a row thus mean one new try,
        // not two.
        const std::pair<int, const char*> events[] = {{0, ""},
                                                      {0, each.caption},
                                                      {each.step, each.caption},
                                                      {each.step, each.caption},
                                                      {each.step, each.caption},
                                                      {100, each.caption}};
        for (const auto& [percent, caption] : events) journal.Update(Update(each.test, percent, caption));
        EXPECT_EQ(TriesOf(journal), (std::vector<int>{1, 2})) << each.test;
        EXPECT_EQ(journal.CurrentTry(), 2) << each.test;
    }
}

// No progress event is sent here, so the try can come only from the prompt's own text: "(try #2)"
// gives 2, and a message without a suffix gives 1.
TEST(RunJournal, PromptsKeepTheirAnswersAndTheirTrySuffixNamesTheTry) {
    RunJournal journal = Journal("waveRecordTest");
    const struct {
        const char* message;
        std::vector<std::string> choices;
        std::string reply;
        int answer;
        int tryNumber;
    } prompts[] = {
        {"Connect the microphone", {"OK"}, reportsamples::Answer(0), 0, 1},
        {"Did you hear the recording?", {"Yes", "No", "Cancel"}, reportsamples::Answer(1), 1, 1},
        {"Connect the microphone (try #2)", {"OK"}, reportsamples::Answer(0), 0, 2},
        {"Did you hear the recording? (try #2)", {"Yes", "No", "Cancel"}, "not xml", -1, 2},
    };
    for (const auto& each : prompts)
        journal.Prompt(reportsamples::Prompt("waveRecordTest", each.message, each.choices), each.reply);
    ASSERT_EQ(journal.Prompts().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The message is kept as it was sent, with its try suffix.
        EXPECT_EQ(journal.Prompts()[i].message, prompts[i].message);
        EXPECT_EQ(journal.Prompts()[i].choices, prompts[i].choices);
        // A reply that cannot be read as an answer is kept as -1, which stays distinct from 0, the
        // answer given for a first choice.
        EXPECT_EQ(journal.Prompts()[i].answer, prompts[i].answer) << prompts[i].message;
        EXPECT_EQ(journal.Prompts()[i].tryNumber, prompts[i].tryNumber) << prompts[i].message;
    }
}

TEST(RunJournal, RecordingNumbersCountWithinATry) {
    RunJournal journal = Journal("frequencyResponseTest");
    EXPECT_EQ(journal.NextRecordingNumber(), 1);
    journal.AddRecording({1, 1, "a.wav", "", "", 1000u});
    // A skipped recording uses up its number as a written one does: 1 is added, 2 is skipped, so
    // the next is 3.
    journal.SkipRecordings(1);
    EXPECT_EQ(journal.NextRecordingNumber(), 3);
    journal.Update(Update("frequencyResponseTest", 0, "dB: 80.00 ..  "));
    // For this test the first caption sent again starts a try even at an unchanged percentage, and
    // the recording numbers begin again at 1 with it.
    journal.Update(Update("frequencyResponseTest", 0, "dB: 80.00 ..  "));
    EXPECT_EQ(journal.CurrentTry(), 2);
    EXPECT_EQ(journal.NextRecordingNumber(), 1);
}

}  // namespace
