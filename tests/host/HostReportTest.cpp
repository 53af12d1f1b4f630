// The result files rodadev-host writes for CI systems: a JUnit testsuite and the same facts as
// JSON, with the component's texts escaped so that both files stay readable by their parsers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/host/report/ReportSamples.h"

namespace {

// Fits the mixer's 32-byte name field; every character here needs escaping in XML or JSON.
const std::string awkwardDriver = "Q\"uote & <tag> back\\slash 'it'";

using reportsamples::ReadText;

// The decoded JSON string that follows the first `"key": ` at or after `from`; throws when
// the text there is no well-formed string literal.
std::string JsonStringAfter(const std::string& text, const std::string& key, std::string::size_type from = 0) {
    std::string::size_type at = text.find("\"" + key + "\": \"", from);
    if (at == std::string::npos) throw std::runtime_error("no string member " + key);
    std::string value;
    for (at += key.size() + 5; at < text.size() && text[at] != '"'; ++at) {
        if (static_cast<unsigned char>(text[at]) < 0x20) throw std::runtime_error("raw control character");
        if (text[at] != '\\') {
            value += text[at];
            continue;
        }
        char escaped = text.at(++at);
        const std::string simple = "\"\\/bfnrt";
        const std::string meaning = "\"\\/\b\f\n\r\t";
        if (simple.find(escaped) == std::string::npos) throw std::runtime_error("bad escape");
        value += meaning[simple.find(escaped)];
    }
    if (at >= text.size()) throw std::runtime_error("unterminated string");
    return value;
}

struct Reports {
    HostRun run;
    XmlObject junit;
    std::string json;
};

Reports RunWithReports(std::vector<std::string> arguments) {
    TempDirectory directory;
    std::string junit = directory.Path() + "/junit.xml";
    std::string json = directory.Path() + "/result.json";
    arguments.insert(arguments.end(), {"--junit", junit, "--json", json});
    Reports reports{RunHost(arguments), XmlObject(), ""};
    std::string junitText = ReadText(junit);
    reports.junit = junitText.empty() ? XmlObject() : XmlObject(junitText);
    reports.json = ReadText(json);
    return reports;
}

std::vector<XmlObject> TestCases(const XmlObject& suite) { return suite.FindObjects("testcase"); }

std::string CaseProperty(const XmlObject& testcase, const std::string& name);

}  // namespace

TEST(HostJunitReport, CarriesTheFailureMessageAndDetail) {
    Reports reports = RunWithReports({"--simulate", "--bench-fault", "dead-left", "--bench-driver", awkwardDriver,
                                      "run", "Audio0", "fidelityCrosstalkTest", "--retries", "0"});
    ASSERT_EQ(reports.run.status, 1) << reports.run.err;
    const XmlObject& suite = reports.junit;
    ASSERT_EQ(suite.GetTag(), "testsuite");
    EXPECT_EQ(suite.GetAttributeValue("tests"), "1");
    EXPECT_EQ(suite.GetAttributeValue("failures"), "1");
    EXPECT_EQ(suite.GetAttributeValue("skipped"), "0");
    std::vector<XmlObject> cases = TestCases(suite);
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(cases[0].GetAttributeValue("classname"), "vudozeraze.so.Audio0");
    EXPECT_EQ(cases[0].GetAttributeValue("name"), "fidelityCrosstalkTest");
    std::vector<XmlObject> failures = cases[0].FindObjects("failure");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].GetAttributeValue("message"), "Insufficient signal power");
    // The card's description (the driver name) opens the detail, as the component composes it;
    // its breaks are lines and its silence is named.
    EXPECT_EQ(failures[0].GetContent().rfind(awkwardDriver + "\nmeasurements dB: ", 0), 0u) << failures[0].GetContent();
    EXPECT_EQ(failures[0].GetContent().find("<br>"), std::string::npos) << failures[0].GetContent();
    EXPECT_NE(failures[0].GetContent().find("-99.00 (no signal)"), std::string::npos) << failures[0].GetContent();
}

TEST(HostJsonReport, CarriesTheSameFactsEscaped) {
    Reports reports = RunWithReports({"--simulate", "--bench-fault", "dead-left", "--bench-driver", awkwardDriver,
                                      "run", "Audio0", "fidelityCrosstalkTest", "--retries", "0"});
    ASSERT_EQ(reports.run.status, 1) << reports.run.err;
    const std::string& json = reports.json;
    EXPECT_EQ(JsonStringAfter(json, "device"), "Audio0");
    EXPECT_EQ(JsonStringAfter(json, "test"), "fidelityCrosstalkTest");
    EXPECT_EQ(JsonStringAfter(json, "state"), "failed");
    EXPECT_EQ(JsonStringAfter(json, "description"), "Insufficient signal power");
    std::string junitDetail = TestCases(reports.junit).at(0).FindObjects("failure").at(0).GetContent();
    EXPECT_EQ(JsonStringAfter(json, "detail"), junitDetail);
    EXPECT_NE(json.find("\"tests\": 1, \"passed\": 0, \"failed\": 1"), std::string::npos) << json;
}

TEST(HostReports, PassedRunHasNoFailureAndNoError) {
    Reports reports = RunWithReports({"--simulate", "run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "1"});
    ASSERT_EQ(reports.run.status, 0) << reports.run.err;
    EXPECT_EQ(reports.junit.GetAttributeValue("failures"), "0");
    std::vector<XmlObject> cases = TestCases(reports.junit);
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_TRUE(cases[0].FindObjects("failure").empty()) << cases[0].GetXmlString();
    EXPECT_TRUE(cases[0].FindObjects("skipped").empty()) << cases[0].GetXmlString();
    EXPECT_EQ(cases[0].GetObjects().size(), 1u) << "its properties alone: " << cases[0].GetXmlString();
    EXPECT_EQ(JsonStringAfter(reports.json, "state"), "passed");
    EXPECT_NE(reports.json.find("\"error\": null"), std::string::npos) << reports.json;
}

TEST(HostReports, CanceledRunIsSkippedNotFailed) {
    Reports reports = RunWithReports({"--simulate", "run", "Audio0", "wavePlayTest", "--answer", "1"});
    ASSERT_EQ(reports.run.status, 2) << reports.run.out;
    EXPECT_EQ(reports.junit.GetAttributeValue("failures"), "0");
    EXPECT_EQ(reports.junit.GetAttributeValue("skipped"), "1");
    std::vector<XmlObject> skipped = TestCases(reports.junit).at(0).FindObjects("skipped");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].GetAttributeValue("message"), "canceled");
    EXPECT_EQ(JsonStringAfter(reports.json, "state"), "canceled");
    EXPECT_NE(reports.json.find("\"canceledOrBlocked\": 1"), std::string::npos) << reports.json;
}

// A CI system's history of a test follows its name: the loop is a property, not part of it.
TEST(HostReports, RepeatedRunsAreTestCasesOfTheirOwnUnderTheTestsName) {
    Reports reports =
        RunWithReports({"--simulate", "run", "Audio0", "fidelityCrosstalkTest", "--retries", "0", "--loop", "2"});
    std::vector<XmlObject> cases = TestCases(reports.junit);
    ASSERT_EQ(cases.size(), 2u) << reports.junit.GetXmlString();
    EXPECT_EQ(cases[0].GetAttributeValue("name"), "fidelityCrosstalkTest");
    EXPECT_EQ(cases[1].GetAttributeValue("name"), "fidelityCrosstalkTest");
    EXPECT_EQ(CaseProperty(cases[0], "loop"), "1");
    EXPECT_EQ(CaseProperty(cases[1], "loop"), "2");
    EXPECT_EQ(reports.junit.GetAttributeValue("tests"), "2");
}

// A file that cannot be written at all is refused before the run (the usage tests); one that
// fails only as it is written, on a full disk, still ends the program with one error line.
TEST(HostReports, FileThatFailsAsItIsWrittenIsOneErrorLine) {
    HostRun run =
        RunHost({"--simulate", "run", "Audio0", "fidelityCrosstalkTest", "--retries", "0", "--junit", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("cannot write /dev/full"), std::string::npos) << run.err;
}

namespace {

// The testcase's property of that name; empty when it has none.
std::string CaseProperty(const XmlObject& testcase, const std::string& name) {
    for (const XmlObject& properties : testcase.FindObjects("properties"))
        for (const XmlObject& property : properties.FindObjects("property"))
            if (property.GetAttributeValue("name", "") == name) return property.GetAttributeValue("value", "");
    return "";
}

}  // namespace

// What CI needs of a failed measurement beside the verdict: the parameters, the tries, each
// try's levels, the detail and the recordings, in both files.
TEST(HostReports, CarryTheFactsOfEachTry) {
    TempDirectory place;
    const std::string keep = place.Path() + "/kept";
    Reports reports =
        RunWithReports({"--simulate", "--bench-fault", "treble-loss", "run", "Audio0", "frequencyResponseTest",
                        "retries=1", "minPowerdB=55", "--keep-recordings", keep});
    ASSERT_EQ(reports.run.status, 1) << reports.run.err;
    XmlObject testcase = TestCases(reports.junit).at(0);
    EXPECT_EQ(CaseProperty(testcase, "parametersSent"), "retries=1 minPowerdB=55");
    EXPECT_EQ(CaseProperty(testcase, "parameter.minPowerdB"), "55");
    EXPECT_EQ(CaseProperty(testcase, "parameter.dynamicPower"), "10") << "a value not sent is the one used";
    EXPECT_EQ(CaseProperty(testcase, "triesSeen"), "2");
    for (const char* level : {"measurement.1.1000 Hz.left", "measurement.1.2500 Hz.left", "measurement.2.1000 Hz.left",
                              "measurement.2.2500 Hz.left"})
        EXPECT_FALSE(CaseProperty(testcase, level).empty()) << level << "\n" << testcase.GetXmlString();
    EXPECT_EQ(CaseProperty(testcase, "measurement.1.5000 Hz.left"), "") << "the test stopped at 2500 Hz";
    EXPECT_EQ(CaseProperty(testcase, "errorDetail").rfind("Simulated OSS Mixer\nmeasurements dB: ", 0), 0u);
    EXPECT_EQ(CaseProperty(testcase, "keptRecording.1"), keep + "/Audio0-frequencyResponseTest-1-1-1.wav");
    EXPECT_EQ(CaseProperty(testcase, "keptRecording.4"), keep + "/Audio0-frequencyResponseTest-1-2-2.wav");

    const std::string& json = reports.json;
    EXPECT_NE(json.find("\"sent\": {\"retries\": \"1\", \"minPowerdB\": \"55\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"triesSeen\": 2"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"try\": 2, \"quantity\": \"2500 Hz\", \"channel\": \"left\", \"level\": "),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"keptRecordings\": [\"" + keep + "/Audio0-frequencyResponseTest-1-1-1.wav\""),
              std::string::npos)
        << json;
}

// A driver name that is no UTF-8 (a byte sequence cut short, bytes no sequence starts with)
// made a JUnit file no XML reader takes, a JSON file that is not JSON and an HTML page a
// browser guesses the encoding of: each bad byte is now U+FFFD in all three. xmllint and iconv
// are the readers.
TEST(HostReports, TextThatIsNoUtf8IsReplacedAndEveryReportReads) {
    TempDirectory directory;
    std::string junit = directory.Path() + "/junit.xml";
    std::string json = directory.Path() + "/result.json";
    std::string html = directory.Path() + "/report.html";
    HostRun run = RunHost({"--simulate", "--bench-fault", "dead-left", "--bench-driver",
                           "Mixer \xc3\xa4\xff\xfe\xe2\x82", "run", "Audio0", "fidelityCrosstalkTest", "--retries", "0",
                           "--junit", junit, "--json", json, "--report", html});
    ASSERT_EQ(run.status, 1) << run.err;
    const std::string shown = "Mixer \xc3\xa4\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd";
    for (const std::string& report : {junit, json, html}) {
        EXPECT_NE(ReadText(report).find(shown), std::string::npos) << report << "\n" << ReadText(report);
        HostInvocation iconv;
        iconv.program = "/usr/bin/iconv";
        iconv.arguments = {"-f", "UTF-8", "-t", "UTF-8", report};
        HostRun decoded = RunHost(iconv);
        EXPECT_EQ(decoded.status, 0) << report << "\n" << decoded.err;
    }
    HostInvocation xmllint;
    xmllint.program = "/usr/bin/xmllint";
    xmllint.arguments = {"--noout", junit};
    HostRun parsed = RunHost(xmllint);
    EXPECT_EQ(parsed.status, 0) << parsed.err;
}
