// A run that the component's test did not end is still a result for CI: a run refused because
// another host runs tests in the directory, and one a second Ctrl-C quits, write their --junit
// and --json files with the runs that ended and the stop as an error.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/harness/PrivateMedia.h"
#include "tests/harness/HostTerminal.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::ReadText;

const std::string schemaPath = std::string(RODADEV_SOURCE_DIR) + "/docs/rodadev-result.schema.json";

// Validates the JSON file against the schema; prints "stop KIND LOOP" and "counts T P F E".
const char* const jsonReader = R"(
import json, sys, jsonschema
result = json.load(open(sys.argv[2]))
jsonschema.validate(result, json.load(open(sys.argv[1])))
stop = result["stop"]
print("stop", stop["kind"] if stop else None, stop["loop"] if stop else None)
print("counts", result["tests"], result["passed"], result["failed"], result["errors"])
)";

HostRun ReadJson(const std::string& json) {
    HostInvocation python;
    python.program = "/usr/bin/python3";
    python.arguments = {"-c", jsonReader, schemaPath, json};
    return RunHost(python);
}

std::vector<XmlObject> TestCases(const std::string& junit) {
    std::string text = ReadText(junit);
    if (text.empty()) return {};
    return XmlObject(text.substr(text.find("<testsuite"))).FindObjects("testcase");
}

}  // namespace

TEST(HostStoppedRunFiles, ARefusedRunIsAnErrorInBothFiles) {
    PrivateMedia media;
    TempDirectory place;
    const std::string junit = place.Path() + "/junit.xml";
    const std::string json = place.Path() + "/result.json";
    HostTerminal first({"--simulate", "--media", media.Path(), "run", "intspk0", "continuousToneTest"});
    ASSERT_TRUE(first.WaitFor("answer (Enter = 1): ")) << first.Output();
    HostRun second = RunHost(
        {"--simulate", "--media", media.Path(), "run", "Audio0", "wavePlayTest", "--junit", junit, "--json", json});
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_TRUE(HasLineWith(second.err, {"rodadev-host: another rodadev-host runs tests in " + media.Path()}))
        << second.err;
    std::vector<XmlObject> cases = TestCases(junit);
    ASSERT_EQ(cases.size(), 1u) << ReadText(junit);
    EXPECT_EQ(cases[0].GetAttributeValue("name"), "wavePlayTest");
    std::vector<XmlObject> errors = cases[0].FindObjects("error");
    ASSERT_EQ(errors.size(), 1u) << ReadText(junit);
    EXPECT_EQ(errors[0].GetAttributeValue("type"), "refused");
    EXPECT_NE(errors[0].GetAttributeValue("message").find("another rodadev-host runs tests in"), std::string::npos);
    EXPECT_NE(ReadText(junit).find("errors=\"1\""), std::string::npos) << ReadText(junit);
    HostRun read = ReadJson(json);
    ASSERT_EQ(read.status, 0) << read.err << ReadText(json);
    EXPECT_TRUE(HasLineWith(read.out, {"stop refused 1"})) << read.out;
    EXPECT_TRUE(HasLineWith(read.out, {"counts 1 0 0 1"})) << read.out;
    first.Type("\x03");
    first.Finish();
}

// The first loop's result stays; the loop the second Ctrl-C cut off is an error.
TEST(HostStoppedRunFiles, ASecondCtrlCKeepsTheEarlierLoopsAndIsAnError) {
    TempDirectory place;
    const std::string junit = place.Path() + "/junit.xml";
    const std::string json = place.Path() + "/result.json";
    HostTerminal terminal({"--simulate", "run", "intspk0", "continuousToneTest", "--loop", "2", "--answer", "1",
                           "--answer", "1", "--answer", "1", "--junit", junit, "--json", json});
    ASSERT_TRUE(terminal.WaitFor("loop 2 of 2")) << terminal.Output();
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    // The second as soon as the first is taken: its cancel ends the test within milliseconds.
    ASSERT_TRUE(terminal.CtrlCTaken()) << terminal.Output();
    terminal.Type("\x03");
    const int status = terminal.Finish();
    // Under valgrind the whole run may be over before the second comes: nothing to tell then.
    const std::string& out = terminal.Output();
    if (status != 128 + SIGINT && terminal.EndedBeforeSecondCtrlC())
        GTEST_SKIP() << "the run had ended before the second Ctrl-C came:\n" << out;
    EXPECT_EQ(status, 128 + SIGINT) << out;
    std::vector<XmlObject> cases = TestCases(junit);
    // On a busy machine the first Ctrl-C's cancel may have ended loop 2 (a canceled case) before
    // the second came; the quit is then an error case of its own after it.
    const bool loopEndedFirst = cases.size() >= 2u && !cases[1].FindObjects("skipped").empty();
    if (loopEndedFirst && cases.size() == 2u) {
        // The quit came once the files of the ended run were written: they stand as they were.
        EXPECT_TRUE(cases[0].FindObjects("failure").empty()) << "loop 1 passed: " << ReadText(junit);
        return;
    }
    ASSERT_TRUE(cases.size() == (loopEndedFirst ? 3u : 2u)) << ReadText(junit);
    EXPECT_TRUE(cases[0].FindObjects("failure").empty()) << "loop 1 passed: " << ReadText(junit);
    if (loopEndedFirst) {
        EXPECT_EQ(cases[1].FindObjects("skipped").size(), 1u) << ReadText(junit);
    }
    std::vector<XmlObject> errors = cases.back().FindObjects("error");
    ASSERT_EQ(errors.size(), 1u) << ReadText(junit);
    EXPECT_EQ(errors[0].GetAttributeValue("type"), "interrupted");
    HostRun read = ReadJson(json);
    ASSERT_EQ(read.status, 0) << read.err << ReadText(json);
    EXPECT_TRUE(HasLineWith(read.out, {loopEndedFirst ? "stop interrupted" : "stop interrupted 2"})) << read.out;
    if (!loopEndedFirst) {
        EXPECT_TRUE(HasLineWith(read.out, {"counts 2 1 0 1"})) << read.out;
    }
}
