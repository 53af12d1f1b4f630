// rodadev-host's evidence of a run as an engineer gets it: the recordings kept in a
// directory, the HTML report (also as a browser shows it) and the JUnit attachments.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "common/XmlObject.h"
#include "tests/bench/BenchPaths.h"
#include "tests/bench/TempDirectory.h"
#include "tests/host/HeadlessBrowser.h"
#include "tests/host/HostProcess.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> FileNames(const std::string& directory) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (!listing) return names;
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::string::size_type at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A run of the host with all its evidence switched on, in a media directory of its own, so
// that no other test's recording lands in the same working directory.
struct EvidenceRun {
    TempDirectory place;
    std::string media = place.Path() + "/media";
    std::string keep = place.Path() + "/kept";
    std::string report = place.Path() + "/report.html";
    std::string junit = place.Path() + "/junit.xml";
    HostRun run;

    explicit EvidenceRun(std::vector<std::string> arguments) {
        std::string copy = "cp -r '" + BinaryDirectory() + "/media' '" + media + "'";
        if (std::system(copy.c_str()) != 0) throw std::runtime_error("cannot copy the media directory");
        arguments.insert(arguments.begin(), {"--media", media, "--keep-recordings", keep, "--report", report,
                                             "--junit", junit});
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
    EvidenceRun evidence({"--simulate", "run", "Audio0", "wavePlayTest", "--answer", "0", "--answer", "1",
                          "--retries", "0"});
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

// A machine that does not record: the run and its error are there, and nothing else is made up.
TEST(HostEvidence, WithoutARecorderTheReportStillShowsTheRunAndItsError) {
    EvidenceRun evidence({"--simulate", "run", "Audio0", "frequencyResponseTest", "--retries", "0"});
    ASSERT_EQ(evidence.run.status, 1) << evidence.run.err;
    std::string page = evidence.Page();
    EXPECT_NE(page.find("<section class=\"run\" id=\"run-1\" data-state=\"failed\">"), std::string::npos);
    EXPECT_NE(page.find("<tr class=\"error\"><th>error</th><td>Function not implemented</td></tr>"), std::string::npos);
    EXPECT_NE(page.find("Soundcard::WaveRecord"), std::string::npos);
    EXPECT_NE(page.find("class=\"no-recording\""), std::string::npos);
    EXPECT_EQ(page.find("class=\"recording\""), std::string::npos);
    EXPECT_TRUE(FileNames(evidence.keep).empty());
    const XmlObject* out = evidence.Junit().FindFirstMatch("system-out", "");
    EXPECT_TRUE(!out || out->GetContent().find("ATTACHMENT") == std::string::npos);
}

TEST(HostEvidence, OptionsGoWithTheRunCommandOnly) {
    for (const char* option : {"--keep-recordings", "--report"}) {
        HostRun run = RunHost({option, "/tmp/somewhere", "catalog"});
        EXPECT_EQ(run.status, 64) << option;
        EXPECT_NE(run.err.find("go with the run command only"), std::string::npos) << run.err;
    }
}

}  // namespace
