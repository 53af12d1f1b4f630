// A failed run's kept recordings, as CI systems pick attachments out of "system-out".
#include <gtest/gtest.h>

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "host/report/JunitReport.h"

namespace {

// Builds the result of a run as XML, with the given state and one output child. JunitReport has to
// carry that child's "measured" text to the front of system-out.
std::string Reply(const char* state) {
    XmlObject result;
    result.SetTag(xmldef::testResult);
    result.SetAttribute(xmldef::currentState, state);
    XmlObject output;
    output.SetTag(xmldef::output);
    output.SetContent("measured");
    result.AddObject(output);
    return result.GetXmlString();
}

TEST(JunitReport, NamesTheKeptRecordingsOfFailedRunsOnly) {
    const RunSubject subject{"vudozeraze.so", "Audio0", "Audio device 1", "frequencyResponseTest", ""};
    const std::vector<std::string> kept = {"/keep/Audio0-frequencyResponseTest-1-1-1.wav",
                                           "/keep/Audio0-frequencyResponseTest-1-2-1.wav"};
    const struct {
        const char* state;
        bool named;
    } cases[] = {{"failed", true}, {"passed", false}, {"canceled", false}};
    for (const auto& each : cases) {
        // Each state gets the same kept recordings, so a difference in the report can only come
        // from the state.
        std::vector<RunOutcome> outcomes = {RunOutcome(Reply(each.state), 1, 1.0)};
        outcomes[0].SetKeptRecordings(kept);
        // The XML declaration is cut off by its length before the rest is parsed, so the report
        // has to begin with exactly this declaration.
        XmlObject suite(JunitReport(RunFacts{subject, outcomes, {}, {}, {}, {}})
                            .Text()
                            .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size()));
        const XmlObject* out = suite.FindFirstMatch("system-out", "");
        ASSERT_NE(out, nullptr) << each.state;
        std::string text = out->GetContent();
        // With a start position of 0, rfind can match only at the very beginning, so the
        // attachment marks must come after the run's own output.
        EXPECT_EQ(text.rfind("measured", 0), 0u) << each.state;
        for (const std::string& path : kept)
            EXPECT_EQ(text.find("[[ATTACHMENT|" + path + "]]") != std::string::npos, each.named) << each.state;
    }
}

}  // namespace
