// Telling the operator where a later try of a run begins, from the run's progress captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/TryFollower.h"

namespace {

// One caption in the order the run would report it, with the answer expected at that point.
struct Step {
    const char* caption;
    // The line the caption brings; empty for none.
    const char* line;
};

struct FollowCase {
    const char* name;
    const char* test;
    // The number of tries announced to Follow. With 0 the total is unknown, and the expected line
    // is "try 2" instead of "try 2 of 3".
    int tries;
    std::vector<Step> steps;
};

// Shows the row by its name in failure messages, in place of a dump of its bytes.
void PrintTo(const FollowCase& row, std::ostream* out) { *out << row.name; }

class TryFollowing : public ::testing::TestWithParam<FollowCase> {};

TEST_P(TryFollowing, GivesALineWhereALaterTryBegins) {
    const FollowCase& c = GetParam();
    TryFollower tries;
    // The parameters are the same for each row, so the rows differ only in test, number of tries
    // and captions.
    tries.Follow(MeasurementPlan(c.test, {{"extFreq", "1"}, {"TestRecordingFormat", "SelectMono"}}), c.tries);
    // All steps go to one follower, because the answer depends on the captions before it. After
    // "80.00 ..  72.25 ..", a caption with the single level -99.00 no longer continues the list,
    // so it opens try 2.
    for (const Step& step : c.steps) EXPECT_EQ(tries.NewTryLine(step.caption), step.line) << step.caption;
}

// The rows cover a growing list, a restarted list, a repeated caption, an unknown total and a test
// without measurements. The last gets no line even though its caption changes.
INSTANTIATE_TEST_SUITE_P(Runs, TryFollowing,
                         ::testing::Values(FollowCase{"FirstTryHasNoLine",
                                                      "frequencyResponseTest",
                                                      3,
                                                      {{"dB: 80.00 ..  ", ""}, {"dB: 80.00 ..  72.25 ..  ", ""}}},
                                           FollowCase{"SecondAndThirdTriesOfThree",
                                                      "frequencyResponseTest",
                                                      3,
                                                      {{"dB: 80.00 ..  ", ""},
                                                       {"dB: 80.00 ..  72.25 ..  ", ""},
                                                       {"dB: -99.00 ..  ", "try 2 of 3"},
                                                       {"dB: 80.00 ..  ", "try 3 of 3"}}},
                                           // A progress step repeats its caption; it opens no second try.
                                           FollowCase{"ARepeatedCaptionIsOneTry",
                                                      "frequencyResponseTest",
                                                      2,
                                                      {{"dB: 80.00 ..  ", ""},
                                                       {"dB: 80.00 ..  ", ""},
                                                       {"dB: 80.00 ..  72.25 ..  ", ""},
                                                       {"dB: 80.00 ..  ", "try 2 of 2"},
                                                       {"dB: 80.00 ..  ", ""}}},
                                           FollowCase{"TriesNotKnownAreNotCounted",
                                                      "harmonicDistortionTest",
                                                      0,
                                                      {{"Primary dB((L)eft): 80.00", ""},
                                                       {"Secondary dB((L)eft): 55.12", ""},
                                                       {"Primary dB((L)eft): 80.00", "try 2"}}},
                                           FollowCase{"ATestWithoutMeasurementsHasNoTries",
                                                      "micNoiseTest",
                                                      3,
                                                      {{"dB: 30.00", ""}, {"dB: 31.00", ""}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TryFollower, FollowsNothingOnceTheRunHasEnded) {
    TryFollower tries;
    EXPECT_FALSE(tries.Following());
    // Two tries are announced, so an empty answer further down cannot come from the number of
    // tries being used up.
    tries.Follow(MeasurementPlan("frequencyResponseTest", {{"extFreq", "1"}}), 2);
    EXPECT_TRUE(tries.Following());
    EXPECT_EQ(tries.NewTryLine("dB: 80.00 ..  "), "");
    tries.Stop();
    EXPECT_FALSE(tries.Following());
    // While following, this caption would open try 2, as it replaces the level instead of adding
    // one. After Stop it must bring no line.
    EXPECT_EQ(tries.NewTryLine("dB: -99.00 ..  "), "");
    // Without a run to follow, the caption comes back unchanged: the level gets neither a
    // frequency nor a no-signal mark.
    EXPECT_EQ(tries.Readable("dB: -99.00 ..  "), "dB: -99.00 ..  ");
}

TEST(TryFollower, ANewRunCountsItsTriesAgain) {
    TryFollower tries;
    MeasurementPlan plan("frequencyResponseTest", {{"extFreq", "1"}});
    tries.Follow(plan, 2);
    EXPECT_EQ(tries.NewTryLine("dB: 80.00 ..  "), "");
    // The caption has as many levels as the one before but a different value, which is enough to
    // tell a new try from a repeated step.
    EXPECT_EQ(tries.NewTryLine("dB: 70.00 ..  "), "try 2 of 2");
    // Follow is called again without Stop in between, so it has to clear the state of the first
    // run by itself.
    tries.Follow(plan, 2);
    EXPECT_EQ(tries.NewTryLine("dB: 70.00 ..  "), "");
    // This is the step that proves the restart. The caption before it equals the last one of the
    // first run and would bring no line either way, but a count carried over would not say try 2
    // here.
    EXPECT_EQ(tries.NewTryLine("dB: 80.00 ..  "), "try 2 of 2");
}

}  // namespace
