// Each recording's analysis in the run's files and report, and the host's own limits on it: the
// numbers never change the component's verdict, but --max-thdn and --max-glitches fail a run the
// component passed, and the files say which limit failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::ReadText;

const std::string schemaPath = std::string(RODADEV_SOURCE_DIR) + "/docs/rodadev-result.schema.json";

// Validates against the schema and prints "run STATE COMPONENTSTATE", "limit TEXT",
// "recording FILE CHANNEL THDN GLITCHES FIRSTGLITCHSECONDS".
const char* const jsonReader = R"(
import json, sys, jsonschema
result = json.load(open(sys.argv[2]))
jsonschema.validate(result, json.load(open(sys.argv[1])))
for event in result["events"]:
    print("event", event)
for run in result["runs"]:
    print("run", run["state"], run["componentState"])
    for limit in run["hostLimitsFailed"]:
        print("limit", limit)
    for rec in run["recordings"]:
        for c in rec["analysis"]["channelResults"]:
            g = c["glitches"]
            print("recording", rec["file"], c["channel"], c["thdnDb"], len(g), g[0]["seconds"] if g else None)
)";

struct Files {
    HostRun run;
    std::string json;
    std::string junit;
    std::string html;
    HostRun read;
};

Files RunWithFiles(std::vector<std::string> arguments) {
    TempDirectory place;
    Files files;
    const std::string json = place.Path() + "/result.json";
    const std::string junit = place.Path() + "/junit.xml";
    const std::string html = place.Path() + "/report.html";
    arguments.insert(arguments.end(), {"--retries", "0", "--json", json, "--junit", junit, "--report", html});
    files.run = RunHost(arguments);
    files.json = ReadText(json);
    files.junit = ReadText(junit);
    files.html = ReadText(html);
    HostInvocation python;
    python.program = "/usr/bin/python3";
    python.arguments = {"-c", jsonReader, schemaPath, json};
    files.read = RunHost(python);
    return files;
}

std::vector<std::string> LinesStarting(const std::string& text, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(text))
        if (line.rfind(start, 0) == 0) found.push_back(line);
    return found;
}

}  // namespace

// The player's start-up gap is silence at the head of each recording: the frequency response
// test passes it (its level hardly moves), the analysis finds the dropout near the start.
TEST(HostRecordingAnalysis, ADropoutTheTestPassesFailsTheRunWithMaxGlitchesZero) {
    Files plain = RunWithFiles({"--simulate", "--bench-player-gap", "run", "Audio0", "frequencyResponseTest"});
    ASSERT_EQ(plain.run.status, 0) << plain.run.out << plain.run.err;
    ASSERT_EQ(plain.read.status, 0) << plain.read.err << plain.json;
    std::vector<std::string> recordings = LinesStarting(plain.read.out, "recording ");
    ASSERT_EQ(recordings.size(), 4u) << plain.read.out;
    for (const std::string& line : recordings) {
        std::vector<std::string> words;
        for (std::string::size_type at = 0, next; at < line.size(); at = next + 1) {
            next = line.find(' ', at);
            if (next == std::string::npos) next = line.size();
            words.push_back(line.substr(at, next - at));
        }
        ASSERT_EQ(words.size(), 6u) << line;
        EXPECT_EQ(words[4], "1") << line;
        EXPECT_LT(std::stod(words[5]), 0.1) << "the gap is at the start: " << line;
    }
    EXPECT_EQ(LinesStarting(plain.read.out, "run passed passed").size(), 1u) << plain.read.out;

    Files limited = RunWithFiles(
        {"--simulate", "--bench-player-gap", "run", "Audio0", "frequencyResponseTest", "--max-glitches", "0"});
    EXPECT_EQ(limited.run.status, 1) << limited.run.out << limited.run.err;
    ASSERT_EQ(limited.read.status, 0) << limited.read.err << limited.json;
    EXPECT_EQ(LinesStarting(limited.read.out, "run failed passed").size(), 1u) << limited.read.out;
    std::vector<std::string> limits = LinesStarting(limited.read.out, "limit max-glitches: 4 glitch(es), above 0");
    EXPECT_EQ(limits.size(), 1u) << limited.read.out;
    XmlObject suite(limited.junit.substr(limited.junit.find("<testsuite")));
    std::vector<XmlObject> failures = suite.FindObjects("testcase").at(0).FindObjects("failure");
    ASSERT_EQ(failures.size(), 1u) << limited.junit;
    EXPECT_EQ(failures[0].GetAttributeValue("message"), "Host limit exceeded");
    EXPECT_NE(limited.junit.find("name=\"hostLimitFailed.1\" value=\"max-glitches: 4"), std::string::npos);
    EXPECT_NE(limited.junit.find("name=\"componentState\" value=\"passed\""), std::string::npos);
    EXPECT_NE(limited.junit.find("name=\"recording.1.1.mono.glitch.1\" value=\"dropout at 0.0"), std::string::npos)
        << limited.junit;
    // The report marks each glitch on the waveform and gives the figures beside the spectrum.
    EXPECT_NE(limited.html.find("class=\"glitch\""), std::string::npos);
    EXPECT_NE(limited.html.find("<table class=\"analysis\">"), std::string::npos);
    EXPECT_NE(limited.html.find("data-count=\"1\""), std::string::npos);
}

// The station's distortion fault raises THD+N by more than 10 dB, which the frequency response
// test does not look at; a limit between the two fails the distorted run only.
TEST(HostRecordingAnalysis, MaxThdnFailsADistortedRunTheComponentPasses) {
    Files clean = RunWithFiles({"--simulate", "run", "Audio0", "frequencyResponseTest", "--max-thdn", "-20"});
    Files distorted = RunWithFiles(
        {"--simulate", "--bench-fault", "distortion", "run", "Audio0", "frequencyResponseTest", "--max-thdn", "-20"});
    ASSERT_EQ(clean.read.status, 0) << clean.read.err;
    ASSERT_EQ(distorted.read.status, 0) << distorted.read.err;
    EXPECT_EQ(clean.run.status, 0) << clean.read.out;
    EXPECT_EQ(distorted.run.status, 1) << distorted.read.out;
    EXPECT_EQ(LinesStarting(distorted.read.out, "run failed passed").size(), 1u) << distorted.read.out;
    EXPECT_EQ(
        LinesStarting(distorted.read.out, "limit max-thdn: Audio0-frequencyResponseTest-1-1-1.wav mono THD+N ").size(),
        1u)
        << distorted.read.out;
    auto thdn = [](const std::string& out) {
        std::string line = LinesStarting(out, "recording ").at(0);
        std::string::size_type mono = line.find(" mono ");
        return std::stod(line.substr(mono + 6));
    };
    EXPECT_GT(thdn(distorted.read.out) - thdn(clean.read.out), 10.0) << clean.read.out << distorted.read.out;
}

// No test measures a latency: the limit is taken and said to apply to nothing.
TEST(HostRecordingAnalysis, MaxLatencyIsTakenAndSaysItHadNothingToJudge) {
    Files files = RunWithFiles({"--simulate", "run", "Audio0", "frequencyResponseTest", "--max-latency", "20"});
    EXPECT_EQ(files.run.status, 0) << files.run.err;
    ASSERT_EQ(files.read.status, 0) << files.read.err;
    EXPECT_EQ(LinesStarting(files.read.out, "event --max-latency 20 ms: not applied").size(), 1u) << files.read.out;
}

TEST(HostRecordingAnalysis, LimitsThatAreNoNumbersOrGoWithAnotherCommandAreUsageErrors) {
    const std::vector<std::vector<std::string>> calls = {
        {"--simulate", "run", "Audio0", "frequencyResponseTest", "--max-thdn", "low"},
        {"--simulate", "run", "Audio0", "frequencyResponseTest", "--max-glitches", "-1"},
        {"--simulate", "run", "Audio0", "frequencyResponseTest", "--max-latency", "-5"},
        {"--simulate", "identify", "--max-glitches", "0"}};
    for (const std::vector<std::string>& call : calls) {
        HostRun run = RunHost(call);
        EXPECT_EQ(run.status, 64) << call.back() << ": " << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }
}
