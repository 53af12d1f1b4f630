// The result files as a dashboard reads them: every loopback test's measured values with their
// unit, tone and the bounds they were held against, the tries the bench really made, and where
// and when the run took place. The JSON is held against the schema in docs/ by a third-party
// validator (python3-jsonschema), the JUnit file read by a third-party reader (python3-junitparser).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::ReadText;

const std::string schemaPath = std::string(RODADEV_SOURCE_DIR) + "/docs/rodadev-result.schema.json";

// Validates the file against the schema and prints what a dashboard takes from it, one fact a
// line: "run LOOP TRIES", "measurement LOOP TRY QUANTITY CHANNEL UNIT FREQUENCY MIN MAX", "context
// NAME VALUE".
const char* const jsonReader = R"(
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
result = json.load(open(sys.argv[2]))
jsonschema.validate(result, schema, format_checker=jsonschema.FormatChecker())
for name in ("startTime", "hostName", "componentVersion"):
    print("context", name, result[name])
print("context cardName", result["card"]["name"])
print("context cardDriver", result["card"]["driver"])
for run in result["runs"]:
    print("run", run["loop"], run["triesSeen"], run["state"])
    for m in run["measurements"]:
        print("measurement", run["loop"], m["try"], m["quantity"].replace(" ", "_"), m["channel"], m["unit"],
              m["frequency"], m["limit"]["min"], m["limit"]["max"])
)";

// Reads the JUnit file with junitparser: "case NAME RESULT", then "property NAME VALUE" lines.
const char* const junitReader = R"(
import sys
from junitparser import JUnitXml, Properties
xml = JUnitXml.fromfile(sys.argv[1])
suites = [xml] if xml._tag == "testsuite" else list(xml)
for suite in suites:
    print("suite", suite.timestamp, suite.hostname)
    for case in suite:
        verdict = "passed" if case.is_passed else ("skipped" if case.is_skipped else "failed")
        print("case", case.name.replace(" ", "_"), verdict)
        for prop in case.child(Properties) or []:
            print("property", prop.name.replace(" ", "_"), prop.value.replace(" ", "_"))
)";

HostRun Python(const char* script, std::vector<std::string> arguments) {
    HostInvocation python;
    python.program = "/usr/bin/python3";
    python.arguments = {"-c", script};
    python.arguments.insert(python.arguments.end(), arguments.begin(), arguments.end());
    return RunHost(python);
}

std::vector<std::vector<std::string>> Facts(const std::string& text, const std::string& kind) {
    std::vector<std::vector<std::string>> facts;
    for (const std::string& line : Lines(text)) {
        std::vector<std::string> words;
        std::string word;
        for (char c : line + " ") {
            if (c != ' ')
                word += c;
            else if (!word.empty())
                words.push_back(word), word.clear();
        }
        if (!words.empty() && words[0] == kind) facts.push_back(words);
    }
    return facts;
}

struct ResultCase {
    const char* name;
    const char* test;
    std::vector<std::string> options;
    int status;
    // The tries a run makes: its recordings, kept by the host as the bench made them, tell.
    int tries;
    // The measured quantities the files must name.
    std::set<std::string> quantities;
};

void PrintTo(const ResultCase& row, std::ostream* out) { *out << row.name; }

class HostResultFiles : public ::testing::TestWithParam<ResultCase> {};

// The highest try number of the kept recordings ("DEVICE-TEST-LOOP-TRY-N.wav").
int TriesRecorded(const std::string& json) {
    static const std::regex kept(R"(-1-(\d+)-\d+\.wav)");
    int tries = 0;
    for (std::sregex_iterator it(json.begin(), json.end(), kept), end; it != end; ++it)
        tries = std::max(tries, std::stoi((*it)[1].str()));
    return tries;
}

TEST_P(HostResultFiles, CarryEveryMeasurementWithItsBoundsAndTheTriesRecorded) {
    const ResultCase& c = GetParam();
    TempDirectory place;
    const std::string json = place.Path() + "/result.json";
    const std::string junit = place.Path() + "/junit.xml";
    const std::string keep = place.Path() + "/kept";
    std::vector<std::string> arguments = {"--simulate"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(),
                     {"run", "Audio0", c.test, "--retries", "1", "--json", json, "--junit", junit, "--keep-recordings",
                      keep, "--answer", "1", "--answer", "1", "--answer", "1", "--answer", "1"});
    HostRun run = RunHost(arguments);
    ASSERT_EQ(run.status, c.status) << run.out << run.err;

    HostRun read = Python(jsonReader, {schemaPath, json});
    ASSERT_EQ(read.status, 0) << read.err << ReadText(json);
    std::vector<std::vector<std::string>> runs = Facts(read.out, "run");
    ASSERT_EQ(runs.size(), 1u) << read.out;
    EXPECT_EQ(runs[0][2], std::to_string(c.tries)) << read.out;
    EXPECT_EQ(TriesRecorded(ReadText(json)), c.tries) << ReadText(json);
    std::set<std::string> quantities;
    bool bounded = false;
    for (const std::vector<std::string>& m : Facts(read.out, "measurement")) {
        ASSERT_EQ(m.size(), 9u) << read.out;
        quantities.insert(m[3]);
        EXPECT_EQ(m[5], "dB");
        bounded = bounded || m[7] != "None" || m[8] != "None";
    }
    std::set<std::string> expected;
    for (std::string quantity : c.quantities) {
        std::replace(quantity.begin(), quantity.end(), ' ', '_');
        expected.insert(quantity);
    }
    EXPECT_EQ(quantities, expected) << read.out;
    EXPECT_TRUE(bounded) << "no measurement names its limit\n" << read.out;

    HostRun cases = Python(junitReader, {junit});
    ASSERT_EQ(cases.status, 0) << cases.err;
    std::vector<std::vector<std::string>> properties = Facts(cases.out, "property");
    std::set<std::string> names;
    for (const std::vector<std::string>& property : properties) names.insert(property.at(1));
    EXPECT_TRUE(names.count("loop") && names.count("verdict") && names.count("triesSeen")) << cases.out;
    bool anyBound = false;
    for (const std::string& name : names)
        anyBound =
            anyBound ||
            (name.rfind("measurement.", 0) == 0 &&
             (name.size() > 4 && (name.substr(name.size() - 4) == ".min" || name.substr(name.size() - 4) == ".max")));
    EXPECT_TRUE(anyBound) << cases.out;
}

INSTANTIATE_TEST_SUITE_P(
    LoopbackTests, HostResultFiles,
    ::testing::Values(
        ResultCase{
            "FrequencyResponse", "frequencyResponseTest", {}, 0, 1, {"1000 Hz", "2500 Hz", "5000 Hz", "10000 Hz"}},
        ResultCase{"FrequencyResponseWithoutLoopback",
                   "frequencyResponseTest",
                   {"--bench-fault", "no-loopback"},
                   1,
                   2,
                   {"1000 Hz"}},
        ResultCase{"HarmonicDistortion", "harmonicDistortionTest", {}, 0, 1, {"Primary", "Secondary"}},
        ResultCase{"HarmonicDistortionWithoutLoopback",
                   "harmonicDistortionTest",
                   {"--bench-fault", "no-loopback"},
                   1,
                   2,
                   {"Primary"}},
        ResultCase{"VolumeLoopback", "volumeLoopbackToMicTest", {}, 0, 1, {"volume 25%", "volume 50%", "volume 75%"}},
        ResultCase{"VolumeLoopbackWithoutLoopback",
                   "volumeLoopbackToMicTest",
                   {"--bench-fault", "no-loopback"},
                   1,
                   2,
                   {"volume 25%"}},
        ResultCase{"VolumeLoopbackReversed",
                   "volumeLoopbackToMicTest",
                   {"--bench-fault", "volume-reversed"},
                   1,
                   2,
                   {"volume 25%", "volume 50%"}},
        ResultCase{"InternalLoopback", "internalLoopbackToLineTest", {}, 0, 1, {"tone"}},
        ResultCase{"InternalLoopbackWithoutLoopback",
                   "internalLoopbackToLineTest",
                   {"--bench-fault", "no-loopback"},
                   1,
                   2,
                   {"tone"}},
        ResultCase{"MicNoise", "micNoiseTest", {}, 0, 1, {"noise"}},
        ResultCase{"MicNoiseDeadMicrophone", "micNoiseTest", {"--bench-fault", "dead-mic"}, 1, 2, {"noise"}},
        ResultCase{"HeadphoneMute", "headphoneMuteLineTest", {}, 0, 1, {"muted", "live"}},
        ResultCase{"HeadphoneNoMute", "headphoneMuteLineTest", {"--bench-fault", "headphone-no-mute"}, 1, 2, {"muted"}},
        ResultCase{"FidelityCrosstalk", "fidelityCrosstalkTest", {}, 0, 1, {"left output", "right output"}},
        ResultCase{"FidelityCrosstalkDeadLeft",
                   "fidelityCrosstalkTest",
                   {"--bench-fault", "dead-left"},
                   1,
                   2,
                   {"left output"}},
        ResultCase{"LineMute", "lineMuteSpeakerTest", {}, 0, 1, {"muted", "live"}},
        ResultCase{"LineNoMute", "lineMuteSpeakerTest", {"--bench-fault", "line-no-mute"}, 1, 2, {"muted"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where and when: the start time in UTC, the host, the component's version and the card, in
// both files; repeated runs keep the test's name, their loop a property.
TEST(HostResultFiles, SayWhereAndWhenAndKeepTheNameAcrossLoops) {
    TempDirectory place;
    const std::string json = place.Path() + "/result.json";
    const std::string junit = place.Path() + "/junit.xml";
    HostRun run = RunHost({"--simulate", "--bench-driver", "Bench Mixer 7", "run", "Audio0", "frequencyResponseTest",
                           "--loop", "2", "--json", json, "--junit", junit});
    ASSERT_EQ(run.status, 0) << run.err;
    HostRun read = Python(jsonReader, {schemaPath, json});
    ASSERT_EQ(read.status, 0) << read.err;
    std::vector<std::vector<std::string>> context = Facts(read.out, "context");
    ASSERT_EQ(context.size(), 5u) << read.out;
    EXPECT_TRUE(std::regex_match(context[0].at(2), std::regex(R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << read.out;
    EXPECT_EQ(context[1].size(), 3u) << "a host name";
    EXPECT_NE(read.out.find("context componentVersion 8."), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("context cardName Audio device 1"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("context cardDriver Bench Mixer 7"), std::string::npos) << read.out;

    HostRun cases = Python(junitReader, {junit});
    ASSERT_EQ(cases.status, 0) << cases.err;
    std::vector<std::vector<std::string>> names = Facts(cases.out, "case");
    ASSERT_EQ(names.size(), 2u) << cases.out;
    for (const std::vector<std::string>& name : names) EXPECT_EQ(name.at(1), "frequencyResponseTest") << cases.out;
    std::vector<std::string> loops;
    for (const std::vector<std::string>& property : Facts(cases.out, "property"))
        if (property.at(1) == "loop") loops.push_back(property.at(2));
    EXPECT_EQ(loops, (std::vector<std::string>{"1", "2"})) << cases.out;
    std::vector<std::vector<std::string>> suite = Facts(cases.out, "suite");
    ASSERT_EQ(suite.size(), 1u) << cases.out;
    EXPECT_EQ(suite[0].at(1), context[0].at(2)) << "the suite's timestamp is the start time";
}

}  // namespace
