// The host's evidence of runs on a machine that cannot record, through the built library: the
// report still shows each run with its error, and nothing is kept that was never recorded.
#include <gtest/gtest.h>

#include "host/report/EvidenceCollector.h"
#include "host/report/HtmlReport.h"
#include "host/report/RunOutcome.h"
#include "tests/boundary/LoopbackBoundary.h"

namespace {

class EvidenceWithoutRecorder : public LoopbackBoundary, public testing::WithParamInterface<const char*> {};

TEST_P(EvidenceWithoutRecorder, ReportShowsTheRunAndItsError) {
    const std::string test = GetParam();
    TempDirectory keep;
    RunSubject subject{"vudozeraze.so", card, "Audio device 1", test, ""};
    EvidenceCollector evidence(subject, {}, keep.Path());
    host.OnEvent([&evidence](const std::string& xml) {
        evidence.Seen(XmlObject(xml), "");
        return std::string();
    });
    evidence.BeginRun(1);
    XmlObject result = Run(card, test, "retries=\"0\" loop=\"1\"");
    evidence.EndRun();
    std::vector<RunOutcome> outcomes = {RunOutcome(result.GetXmlString(), 1, 0.1)};
    std::string page = HtmlReport(RunFacts{subject, outcomes, {}, {}, {}, evidence.Journals()}).Text();

    EXPECT_NE(page.find("data-state=\"failed\""), std::string::npos);
    EXPECT_NE(page.find("<td>Function not implemented</td>"), std::string::npos);
    EXPECT_NE(page.find("Soundcard::WaveRecord"), std::string::npos);
    EXPECT_NE(page.find("class=\"no-recording\""), std::string::npos);
    EXPECT_EQ(page.find("class=\"recording\""), std::string::npos);
    EXPECT_TRUE(FileNames(keep.Path()).empty());
    EXPECT_TRUE(evidence.KeptPaths(1).empty());
}

INSTANTIATE_TEST_SUITE_P(MeasuringTests, EvidenceWithoutRecorder,
                         testing::Values("frequencyResponseTest", "harmonicDistortionTest", "micNoiseTest"));

}  // namespace
