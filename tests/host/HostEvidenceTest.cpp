// rodadev-host's evidence of a run as an engineer gets it: the recordings kept in a
// directory, the HTML report (also as a browser shows it) and the JUnit attachments.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include "common/XmlObject.h"
#include "host/report/RecordedWave.h"
#include "host/report/Spectrum.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/host/HeadlessBrowser.h"
#include "tests/harness/HostProcess.h"
#include "tests/harness/PrivateMedia.h"
#include "tests/harness/HostTerminal.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::ReadText;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::string::size_type at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A run of the host on the bench with all its evidence switched on (in a media directory of
// its own, as every bench run of the host gets).
struct EvidenceRun {
    TempDirectory place;
    std::string keep = place.Path() + "/kept";
    std::string report = place.Path() + "/report.html";
    std::string junit = place.Path() + "/junit.xml";
    HostRun run;

    explicit EvidenceRun(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--keep-recordings", keep, "--report", report, "--junit", junit});
        run = RunHost(arguments);
    }
    std::string Page() const { return ReadText(report); }
    XmlObject Junit() const {
        std::string text = ReadText(junit);
        return XmlObject(text.substr(text.find("<testsuite")));
    }
};

// An interactive test: the page shows each prompt with the answer that was given.
TEST(HostEvidence, InteractiveRunShowsPromptsAndAnswers) {
    EvidenceRun evidence(
        {"--simulate", "run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "2", "--retries", "0"});
    ASSERT_EQ(evidence.run.status, 1) << evidence.run.err;
    std::string page = evidence.Page();
    EXPECT_NE(page.find("data-state=\"failed\""), std::string::npos);
    EXPECT_NE(page.find("Are you ready to test the speaker?"), std::string::npos);
    EXPECT_NE(page.find("Did you hear the waveform playback?"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"answer\">OK</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"answer\">No</td>"), std::string::npos);
    EXPECT_NE(page.find("User could not hear test tone"), std::string::npos);
    EXPECT_TRUE(FileNames(evidence.keep).empty());
}

TEST(HostEvidence, OptionsGoWithTheRunCommandOnly) {
    for (const char* option : {"--keep-recordings", "--report"}) {
        HostRun run = RunHost({option, "/tmp/somewhere", "catalog"});
        EXPECT_EQ(run.status, 64) << option;
        EXPECT_NE(run.err.find("go with the run command only"), std::string::npos) << run.err;
    }
}

// The frequency response test on the simulated station, healthy and with the treble lost:
// the page as a browser shows it, its chart checked from the SVG, the recordings from disk.
struct StationCase {
    const char* name;
    std::vector<std::string> fault;
    int status;
};

// Rows print by their name: their padding bytes are nobody's business (and valgrind's concern).
void PrintTo(const StationCase& row, std::ostream* out) { *out << row.name; }

class HostEvidenceOnStation : public ::testing::TestWithParam<StationCase> {};

std::vector<XmlObject> LevelCharts(const std::string& page) {
    std::vector<XmlObject> charts;
    for (std::string::size_type at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) {
        XmlObject svg(page.substr(at, page.find("</svg>", at) + 6 - at));
        for (const XmlObject& child : svg.FindObjects("circle"))
            if (child.GetAttributeValue("class", "").rfind("level", 0) == 0) {
                charts.push_back(svg);
                break;
            }
    }
    return charts;
}

double Attribute(const XmlObject& element, const char* name) {
    return std::strtod(element.GetAttributeValue(name, "nan").c_str(), nullptr);
}

// The y of the limit line a point is judged by: the minimum, or its channel's spread.
std::vector<double> LimitYs(const XmlObject& chart, const std::string& channel) {
    std::vector<double> ys;
    for (const XmlObject& line : chart.FindObjects("line")) {
        std::string classes = line.GetAttributeValue("class", "");
        if (classes == "limit minimum" ||
            (classes == "limit spread" && line.GetAttributeValue("data-channel", "") == channel))
            ys.push_back(Attribute(line, "y1"));
    }
    return ys;
}

TEST_P(HostEvidenceOnStation, FrequencyResponseEvidence) {
    const StationCase& c = GetParam();
    std::vector<std::string> arguments = {"--simulate"};
    arguments.insert(arguments.end(), c.fault.begin(), c.fault.end());
    arguments.insert(arguments.end(), {"run", "Audio0", "frequencyResponseTest", "--retries", "0"});
    EvidenceRun evidence(arguments);
    ASSERT_EQ(evidence.run.status, c.status) << evidence.run.out << evidence.run.err;
    std::string page = evidence.Page();

    // One chart for the one try; a point per frequency measured, a mono run has one channel.
    std::vector<XmlObject> charts = LevelCharts(page);
    ASSERT_EQ(charts.size(), 1u);
    std::vector<XmlObject> points = charts[0].FindObjects("circle");
    const std::vector<std::string> all = {"1000", "2500", "5000", "10000"};
    std::vector<std::string> frequencies;
    for (const XmlObject& point : points) frequencies.push_back(point.GetAttributeValue("data-frequency", ""));
    std::vector<std::string> kept = FileNames(evidence.keep);
    ASSERT_EQ(kept.size(), points.size()) << "a recording per frequency measured";
    if (c.status == 0)
        EXPECT_EQ(frequencies, all);
    else
        EXPECT_EQ(frequencies,
                  std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(frequencies.size())));

    // A point that broke a limit lies under the line it broke; the others above every line.
    int below = 0;
    for (const XmlObject& point : points) {
        std::vector<double> limits = LimitYs(charts[0], point.GetAttributeValue("data-channel", ""));
        ASSERT_EQ(limits.size(), 2u);
        double y = Attribute(point, "cy");
        bool under = y > *std::min_element(limits.begin(), limits.end());
        EXPECT_EQ(under, point.GetAttributeValue("data-below-limit", "") == "1") << point.GetXmlString();
        below += under ? 1 : 0;
    }
    EXPECT_EQ(below > 0, c.status != 0);

    // The kept files: named by loop, try and number, read by sox, peaking at their tone.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        std::string path = evidence.keep + "/" + kept[i];
        EXPECT_EQ(kept[i], "Audio0-frequencyResponseTest-1-1-" + std::to_string(i + 1) + ".wav");
        EXPECT_EQ(std::system(("sox --i '" + path + "' >/dev/null 2>&1").c_str()), 0) << path;
        std::optional<RecordedWave> wave = RecordedWave::Read(path);
        ASSERT_TRUE(wave) << path;
        Spectrum spectrum(wave->Channel(0), wave->SampleRate());
        EXPECT_NEAR(spectrum.PeakFrequency(1, 11025), std::stod(frequencies[i]), 2 * spectrum.BinWidth()) << path;
        EXPECT_NE(page.find("data-file=\"" + kept[i] + "\""), std::string::npos);
    }

    // JUnit names the kept files of a failed run only.
    XmlObject junit = evidence.Junit();
    const XmlObject* out = junit.FindFirstMatch("system-out", "");
    std::string outText = out ? out->GetContent() : "";
    for (const std::string& name : kept)
        EXPECT_EQ(outText.find("[[ATTACHMENT|" + evidence.keep + "/" + name + "]]") != std::string::npos,
                  c.status != 0);

    // The browser builds the same charts from the page and draws it.
    HostRun dom = headlessbrowser::DumpDom(evidence.report);
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_EQ(Count(dom.out, "<circle class=\"level"), points.size());
    // Kept in the build directory for a person to look at.
    std::string png = BinaryDirectory() + "/report-" + c.name + ".png";
    HostRun shot = headlessbrowser::Screenshot(evidence.report, png, 1000, 2400);
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_EQ(headlessbrowser::PngSize(png), std::make_pair(1000, 2400));
}

INSTANTIATE_TEST_SUITE_P(Station, HostEvidenceOnStation,
                         ::testing::Values(StationCase{"healthy", {}, 0},
                                           StationCase{"trebleLoss", {"--bench-fault", "treble-loss"}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Recordings of interactive and retried runs: each kept under its try, with the prompts and
// the answers beside them on the page.
struct TryCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> kept;
    std::vector<std::string> answers;
    // Charted points that broke their limit, by the page's class.
    std::size_t beyondLimit;
};

void PrintTo(const TryCase& row, std::ostream* out) { *out << row.name; }

class HostEvidenceTries : public ::testing::TestWithParam<TryCase> {};

TEST_P(HostEvidenceTries, KeepsEachTrysRecordingsAndShowsTheAnswers) {
    const TryCase& c = GetParam();
    EvidenceRun evidence(c.arguments);
    ASSERT_GE(evidence.run.status, 0) << evidence.run.err;
    EXPECT_EQ(FileNames(evidence.keep), c.kept);
    std::string page = evidence.Page();
    std::vector<std::string> answers;
    const std::string cell = "<td class=\"answer\">";
    for (std::string::size_type at = page.find(cell); at != std::string::npos; at = page.find(cell, at + 1))
        answers.push_back(page.substr(at + cell.size(), page.find('<', at + cell.size()) - at - cell.size()));
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(Count(page, "class=\"level beyond-limit\""), c.beyondLimit);
    for (const std::string& name : c.kept) {
        EXPECT_NE(page.find("data-file=\"" + name + "\""), std::string::npos) << name;
        std::string sox = "sox --i '" + evidence.keep + "/" + name + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(sox.c_str()), 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HostEvidenceTries,
    ::testing::Values(TryCase{"WaveRecordPassing",
                              {"--simulate", "run", "Audio0", "waveRecordTest", "--answer", "1", "--answer", "1",
                               "--answer", "1"},
                              {"Audio0-waveRecordTest-1-1-1.wav"},
                              {"OK", "OK", "Yes"},
                              0},
                      TryCase{"WaveRecordNotHeardTwice",
                              {"--simulate", "run", "Audio0", "waveRecordTest", "--answer", "1", "--answer", "1",
                               "--answer", "2", "--answer", "1", "--answer", "1", "--answer", "2"},
                              {"Audio0-waveRecordTest-1-1-1.wav", "Audio0-waveRecordTest-1-2-1.wav"},
                              {"OK", "OK", "No", "OK", "OK", "No"},
                              0},
                      TryCase{"HarmonicDistortionUnderDistortion",
                              {"--simulate", "--bench-fault", "distortion", "run", "Audio0", "harmonicDistortionTest",
                               "--answer", "1"},
                              {"Audio0-harmonicDistortionTest-1-1-1.wav", "Audio0-harmonicDistortionTest-1-2-1.wav"},
                              {"OK"},
                              2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Both channels dead: their two spread lines lie on one level, and placing their labels once
// never ended, so the report was never written.
TEST(HostEvidence, AReportWhoseLimitsCoincideIsWritten) {
    TempDirectory place;
    std::string report = place.Path() + "/report.html";
    HostInvocation invocation;
    invocation.arguments = {"--simulate",
                            "--bench-fault",
                            "dead-mic",
                            "run",
                            "Audio0",
                            "frequencyResponseTest",
                            "TestRecordingFormat=SelectStereo",
                            "--retries",
                            "0",
                            "--report",
                            report};
    invocation.limit = std::chrono::milliseconds(10000);
    HostRun run = RunHost(invocation);
    ASSERT_FALSE(run.timedOut) << "the report never ended";
    EXPECT_EQ(run.status, 1) << run.err;
    std::string page = ReadText(report);
    EXPECT_EQ(Count(page, "highest - 10 dB"), 2u) << "a label for each channel's spread";
    EXPECT_NE(page.find("</html>"), std::string::npos);
}

TEST(HostEvidence, AKeepDirectoryThatHoldsFilesIsRefusedBeforeTheRun) {
    TempDirectory place;
    std::string earlier = place.WriteFile("Audio0-waveRecordTest-1-1-1.wav", "an earlier run's recording");
    HostRun run = RunHost({"--simulate", "run", "Audio0", "waveRecordTest", "--answer", "1", "--answer", "1",
                           "--keep-recordings", place.Path()});
    EXPECT_EQ(run.status, 64) << run.out << "a usage error";
    EXPECT_TRUE(HasLineWith(run.err, {"rodadev-host: --keep-recordings " + place.Path(), "already holds files"}))
        << run.err;
    EXPECT_EQ(run.out.find("running waveRecordTest"), std::string::npos) << "refused before the run";
    EXPECT_EQ(ReadText(earlier), "an earlier run's recording");
}

// A file put in the keep directory during the run under the name its recording gets is left as
// it is; the copy that could not be written is said on the console and in every report, not
// only on the HTML page.
TEST(HostEvidence, AKeptCopyThatCannotBeWrittenIsSaidEverywhere) {
    TempDirectory place;
    std::string keep = place.Path() + "/kept";
    std::string json = place.Path() + "/result.json";
    std::string junit = place.Path() + "/junit.xml";
    std::string report = place.Path() + "/report.html";
    HostTerminal terminal({"--simulate", "run", "Audio0", "waveRecordTest", "--keep-recordings", keep, "--json", json,
                           "--junit", junit, "--report", report});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    std::string planted = keep + "/Audio0-waveRecordTest-1-1-1.wav";
    reportsamples::WriteBytes(planted, "planted by another");
    for (const char* answer : {"answer (Enter = 1): ", "answer (1-3): "}) {
        terminal.Type("1\r");
        ASSERT_TRUE(terminal.WaitFor(answer)) << terminal.Output();
    }
    terminal.Type("1\r");
    EXPECT_EQ(terminal.Finish(), 0) << terminal.Output();
    EXPECT_EQ(ReadText(planted), "planted by another");
    std::string problem = "cannot write " + planted + ": File exists";
    EXPECT_TRUE(HasLineWith(terminal.Output(), {"warning: ", problem})) << terminal.Output();
    for (const std::string& file : {json, junit, report})
        EXPECT_NE(ReadText(file).find(problem), std::string::npos) << file << "\n" << ReadText(file);
}

// A link put in place of the recording file before the test records is refused; the recording
// that follows is the test's first and is kept under that number, which the refusal must not
// claim as well.
TEST(HostEvidence, ARefusedRecordingFileTakesNoRecordingNumber) {
    PrivateMedia media;
    TempDirectory place;
    std::string keep = place.Path() + "/kept";
    HostTerminal terminal(
        {"--simulate", "--media", media.Path(), "run", "Audio0", "waveRecordTest", "--keep-recordings", keep});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    std::string planted = media.Path() + "/planted";
    ASSERT_EQ(::symlink("/dev/zero", planted.c_str()), 0);
    ASSERT_EQ(std::rename(planted.c_str(), (media.Path() + "/tempfile.wav").c_str()), 0);
    for (const char* answer : {"answer (Enter = 1): ", "answer (1-3): "}) {
        terminal.Type("1\r");
        ASSERT_TRUE(terminal.WaitFor(answer)) << terminal.Output();
    }
    terminal.Type("1\r");
    EXPECT_EQ(terminal.Finish(), 0) << terminal.Output();
    const std::string first = "Audio0-waveRecordTest-1-1-1.wav";
    EXPECT_EQ(FileNames(keep), std::vector<std::string>{first});
    EXPECT_TRUE(HasLineWith(terminal.Output(), {"warning: tempfile.wav", "not taken", "it is a link"}))
        << terminal.Output();
    EXPECT_FALSE(HasLineWith(terminal.Output(), {"warning: ", first})) << terminal.Output();
}
