// Every parameter value out of its published range, or no value of its type, is the operator's
// mistake (64) and no result: those the host can tell itself, and the expressions only the
// component evaluates ("MAX+10"), which it refuses before its test's body runs. Nothing of the
// test runs on the bench and no result file is written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::ReadText;

struct RefusedValue {
    const char* name;
    const char* test;
    const char* assignment;
    // What the one error line says.
    const char* says;
};

void PrintTo(const RefusedValue& row, std::ostream* out) { *out << row.name; }

class HostParameterChecks : public ::testing::TestWithParam<RefusedValue> {};

}  // namespace

TEST_P(HostParameterChecks, RefuseTheValueBeforeTheTestRunsAndWriteNoResult) {
    const RefusedValue& c = GetParam();
    TempDirectory place;
    const std::string junit = place.Path() + "/junit.xml";
    const std::string json = place.Path() + "/result.json";
    const std::string log = place.Path() + "/bench.log";
    HostRun run = RunHost(
        {"--simulate", "--bench-log", log, "run", "Audio0", c.test, c.assignment, "--junit", junit, "--json", json});
    EXPECT_EQ(run.status, 64) << run.out << run.err;
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("result: "), std::string::npos) << "no verdict: " << run.out;
    EXPECT_EQ(ReadText(junit), "");
    EXPECT_EQ(ReadText(json), "");
    // The bench saw no mixer setting, no tone, no fixture write.
    std::string bench = ReadText(log);
    for (const char* trace : {"mixer write", "player play", "fixture outb", "recorder"})
        EXPECT_EQ(bench.find(trace), std::string::npos) << trace << "\n" << bench;
}

INSTANTIATE_TEST_SUITE_P(
    Values, HostParameterChecks,
    ::testing::Values(RefusedValue{"ExpressionAboveTheRange", "frequencyResponseTest", "minPowerdB=MAX+10",
                                   "the component refuses a parameter: Parameter outside acceptable range"},
                      RefusedValue{"ExpressionBelowTheRange", "fidelityCrosstalkTest", "balance=MIN-1",
                                   "You entered MIN-1, please enter a value between 0 and 100"},
                      RefusedValue{"ProductAboveTheRange", "frequencyResponseTest", "dynamicPower=50*3",
                                   "Parameter outside acceptable range"},
                      RefusedValue{"NumberAboveTheRange", "frequencyResponseTest", "minPowerdB=200",
                                   "parameter minPowerdB takes a value from 0 to 100, not 200"},
                      RefusedValue{"NoNumber", "frequencyResponseTest", "minPowerdB=loud",
                                   "parameter minPowerdB takes a whole number"},
                      RefusedValue{"NoBoolean", "frequencyResponseTest", "extFreq=2", "parameter extFreq takes 0 or 1"},
                      RefusedValue{"NoOption", "frequencyResponseTest", "RecSrc=SelectCD",
                                   "parameter RecSrc takes one of"}),
    [](const auto& info) { return std::string(info.param.name); });

// An expression inside the range is the component's to evaluate, and runs.
TEST(HostParameterChecks, AnExpressionInsideTheRangeRuns) {
    HostRun run =
        RunHost({"--simulate", "run", "Audio0", "frequencyResponseTest", "minPowerdB=MAX-50", "--retries", "0"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// deviceAction, diagRunBegin and diagRunEnd reply with empty text: a reply all the same, one
// empty line, and the commands after it are sent.
TEST(HostSend, TakesAnEmptyReplyAsTheEmptyReplyItIs) {
    HostRun run = RunHost({"--simulate", "send", "<diagRunBegin component=\"vudozeraze.so\"/>", "<getDiagVersion/>",
                           "<diagRunEnd component=\"vudozeraze.so\"/>"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1].rfind("<diagVersion>", 0), 0u) << run.out;
    EXPECT_EQ(lines[2], "");
}
