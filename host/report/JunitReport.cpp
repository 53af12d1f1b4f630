/*
 * Builds a JUnit document as a tree of XmlObject elements and turns it into text in one step.
 * Text() takes the testsuite with its totals and properties from SuiteElement, then adds a
 * testcase per outcome and one more when the runs were stopped. The totals are counted apart from
 * the cases, so SuiteElement, Verdict and StopCase must sort results into failures, errors and
 * skipped by the same tests. Each element is filled completely before it is added to its parent.
 */
#include "host/report/JunitReport.h"

#include "common/StringUtils.h"
#include "common/XmlObject.h"
#include "host/report/ReportFile.h"
#include "host/report/SecondsText.h"
#include "host/report/XmlText.h"

namespace {

XmlObject Element(const std::string& tag) {
    XmlObject element;
    element.SetTag(tag);
    return element;
}

// Called only for runs that did not pass. An undecided run becomes "skipped" with its state as the
// message and no type; any other becomes "failure" with the error description.
XmlObject Verdict(const RunOutcome& outcome) {
    XmlObject verdict = Element(outcome.Undecided() ? "skipped" : "failure");
    std::string message = outcome.Undecided() ? outcome.State() : outcome.ErrorDescription();
    // A failure without a description falls back to the state, so the message says something even
    // then.
    verdict.SetAttribute("message", XmlSafe(message.empty() ? outcome.State() : message));
    if (!outcome.Undecided()) verdict.SetAttribute("type", XmlSafe(outcome.State()));
    verdict.SetContent(XmlSafe(outcome.ReadableErrorDetail()));
    return verdict;
}

// The value is made XML-safe here, so callers pass it as it is.
XmlObject Property(const std::string& name, const std::string& value) {
    XmlObject property = Element("property");
    property.SetAttribute("name", name);
    property.SetAttribute("value", XmlSafe(value));
    return property;
}

// The channel counts from 0 and the label from 1: the third of six channels is "channel3". The
// label becomes part of property names, so changing it breaks whoever looks them up.
std::string ChannelLabel(std::size_t channel, std::size_t count) {
    if (count == 1) return "mono";
    return count == 2 ? (channel == 0 ? "left" : "right") : "channel" + std::to_string(channel + 1);
}

// "recording.TRY.N.CHANNEL.FIGURE": the analysis' figures of each channel, absent where the
// channel has none (no tone), and its glitches as "KIND at SECONDS s".
void AddAnalysis(XmlObject& properties, const KeptRecording& recording) {
    // Without an analysis nothing is added for the recording, not even its file name.
    if (!recording.analysis) return;
    // Try 2, recording 1 gives "recording.2.1", and the level of its left channel then becomes
    // "recording.2.1.left.levelDbfs".
    std::string prefix = "recording." + std::to_string(recording.tryNumber) + "." + std::to_string(recording.number);
    properties.AddObject(Property(prefix + ".file", recording.fileName));
    const std::vector<ChannelAnalysis>& channels = recording.analysis->channelAnalyses;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const ChannelAnalysis& channel = channels[c];
        std::string name = prefix + "." + ChannelLabel(c, channels.size());
        properties.AddObject(Property(name + ".toneFound", channel.toneFound ? "1" : "0"));
        // A channel without a tone has no meaningful frequency or level, so these are left out
        // instead of being written as zero; "toneFound" tells a reader why.
        if (channel.toneFound) {
            properties.AddObject(Property(name + ".frequencyHz", strprintf("%.2f", channel.frequency)));
            properties.AddObject(Property(name + ".levelDbfs", strprintf("%.2f", channel.levelDbfs)));
        }
        // THD+N and SNR are optional each on its own, so each is tested before it is dereferenced.
        if (channel.thdnDb) properties.AddObject(Property(name + ".thdnDb", strprintf("%.2f", *channel.thdnDb)));
        if (channel.snrDb) properties.AddObject(Property(name + ".snrDb", strprintf("%.2f", *channel.snrDb)));
        if (channel.toneFound)
            properties.AddObject(Property(name + ".noiseFloorDbfs", strprintf("%.2f", channel.noiseFloorDbfs)));
        // The count is written even when it is 0, which tells a channel without glitches from one
        // that was not analysed. The entries that follow are numbered from 1.
        properties.AddObject(Property(name + ".glitches", std::to_string(channel.glitches.size())));
        for (std::size_t g = 0; g < channel.glitches.size(); ++g)
            properties.AddObject(Property(name + ".glitch." + std::to_string(g + 1),
                                          std::string(GlitchKindName(channel.glitches[g].kind)) + " at " +
                                              strprintf("%.4f", channel.glitches[g].seconds) + " s"));
    }
}

}  // namespace

JunitReport::JunitReport(const RunFacts& facts) : facts(facts) {}

std::string JunitReport::Text() const {
    // SuiteElement has already added the properties, so they come before the test cases, and the
    // case for a stop comes last.
    XmlObject suite = SuiteElement();
    for (const RunOutcome& outcome : facts.outcomes) suite.AddObject(TestCase(outcome));
    if (facts.stop) suite.AddObject(StopCase(*facts.stop));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + suite.GetXmlString() + "\n";
}

XmlObject JunitReport::SuiteElement() const {
    int failures = 0, skipped = 0;
    double seconds = 0;
    for (const RunOutcome& outcome : facts.outcomes) {
        failures += outcome.Failed() ? 1 : 0;
        skipped += outcome.Undecided() ? 1 : 0;
        // The suite's time is the sum over the outcomes. A stop adds nothing to it, matching the
        // time of "0" in StopCase.
        seconds += outcome.Seconds();
    }
    int errors = 0;
    // A stop counts either as a failure or as an error, and as one more test below. Three runs
    // with one failure and a stop that is no failure give tests 4, failures 1, errors 1.
    if (facts.stop) (facts.stop->IsFailure() ? failures : errors) += 1;
    XmlObject suite = Element("testsuite");
    suite.SetAttribute("name", XmlSafe(facts.subject.component + " " + facts.subject.device));
    suite.SetAttribute("tests", static_cast<int>(facts.outcomes.size() + (facts.stop ? 1 : 0)));
    suite.SetAttribute("failures", failures);
    suite.SetAttribute("errors", errors);
    suite.SetAttribute("skipped", skipped);
    suite.SetAttribute("time", SecondsText(seconds));
    // The start time and host name appear both as the attributes JUnit readers know and as
    // properties further down. Empty ones are left out of both places.
    if (!facts.context.startTime.empty()) suite.SetAttribute("timestamp", facts.context.startTime);
    if (!facts.context.hostName.empty()) suite.SetAttribute("hostname", XmlSafe(facts.context.hostName));
    XmlObject properties = Element("properties");
    properties.AddObject(Property("component", facts.subject.component));
    if (!facts.context.componentVersion.empty())
        properties.AddObject(Property("componentVersion", facts.context.componentVersion));
    if (!facts.context.startTime.empty()) properties.AddObject(Property("startTime", facts.context.startTime));
    if (!facts.context.hostName.empty()) properties.AddObject(Property("hostName", facts.context.hostName));
    properties.AddObject(Property("cardName", facts.context.cardName));
    properties.AddObject(Property("cardDriver", facts.context.cardDriver));
    // Numbering the events from 1 keeps their property names distinct and preserves their order.
    for (std::size_t i = 0; i < facts.context.events.size(); ++i)
        properties.AddObject(Property("event." + std::to_string(i + 1), facts.context.events[i]));
    properties.AddObject(Property("device", facts.subject.device));
    properties.AddObject(Property("deviceCaption", facts.subject.deviceCaption));
    properties.AddObject(Property("testCaption", facts.subject.testCaption));
    suite.AddObject(properties);
    return suite;
}

XmlObject JunitReport::TestCase(const RunOutcome& outcome) const {
    XmlObject testcase = Element("testcase");
    // StopCase uses the same class name, so a stopped run is grouped with the finished ones of the
    // same device.
    testcase.SetAttribute("classname", XmlSafe(facts.subject.component + "." + facts.subject.device));
    testcase.SetAttribute("name", XmlSafe(CaseName(outcome)));
    testcase.SetAttribute("time", SecondsText(outcome.Seconds()));
    testcase.AddObject(CaseProperties(outcome));
    // A testcase with no failure, error or skipped child counts as passed, so nothing may be added
    // here for a passed run.
    if (!outcome.Passed()) testcase.AddObject(Verdict(outcome));
    std::string text = SystemOut(outcome);
    if (!text.empty()) {
        XmlObject output = Element("system-out");
        output.SetContent(XmlSafe(text));
        testcase.AddObject(output);
    }
    return testcase;
}

XmlObject JunitReport::CaseProperties(const RunOutcome& outcome) const {
    XmlObject properties = Element("properties");
    properties.AddObject(Property("loop", std::to_string(outcome.Loop())));
    properties.AddObject(Property("verdict", outcome.State()));
    std::string sent;
    // What was sent goes into one property as "a=1 b=2", with "none" for an empty list, while each
    // used value below gets a property of its own.
    for (const auto& [name, value] : facts.sent) sent += (sent.empty() ? "" : " ") + name + "=" + value;
    properties.AddObject(Property("parametersSent", sent.empty() ? "none" : sent));
    for (const auto& [name, value] : facts.used) properties.AddObject(Property("parameter." + name, value));
    // Without a journal these properties are simply absent. A missing "triesSeen" therefore means
    // that no journal was there, not that no try was made.
    if (const RunJournal* journal = facts.JournalOf(outcome.Loop())) {
        properties.AddObject(Property("triesSeen", std::to_string(journal->CurrentTry())));
        for (const RunJournal::Announcement& announcement : journal->Announcements())
            for (const MeasurementPlan::Reading& reading : announcement.readings) {
                // A left-channel reading in try 2 is named "measurement.2.QUANTITY.left". The
                // level stands under that name itself, and unit, frequency and limits under the
                // same name with a suffix.
                std::string name = "measurement." + std::to_string(announcement.tryNumber) + "." + reading.quantity +
                                   "." + (reading.channel == 0 ? "left" : "right");
                properties.AddObject(Property(name, strprintf("%.2f", reading.level)));
                properties.AddObject(Property(name + ".unit", MeasurementPlan::Reading::unit));
                // A frequency of 0 means none is known. Lower and upper limit are independent, so
                // a reading may carry one, both or neither.
                if (reading.frequency)
                    properties.AddObject(Property(name + ".frequency", std::to_string(reading.frequency)));
                if (reading.minimum) properties.AddObject(Property(name + ".min", strprintf("%.2f", *reading.minimum)));
                if (reading.maximum) properties.AddObject(Property(name + ".max", strprintf("%.2f", *reading.maximum)));
            }
        for (std::size_t i = 0; i < journal->Problems().size(); ++i)
            properties.AddObject(Property("evidenceProblem." + std::to_string(i + 1), journal->Problems()[i]));
    }
    if (const RunJournal* journal = facts.JournalOf(outcome.Loop()))
        for (const KeptRecording& recording : journal->Recordings()) AddAnalysis(properties, recording);
    // Written beside "verdict" because the two can differ: a host limit that was broken fails a
    // run the component itself passed, and the numbered entries below name those limits.
    properties.AddObject(Property("componentState", outcome.ComponentState()));
    for (std::size_t i = 0; i < outcome.HostLimitFailures().size(); ++i)
        properties.AddObject(Property("hostLimitFailed." + std::to_string(i + 1), outcome.HostLimitFailures()[i]));
    if (outcome.HasError()) properties.AddObject(Property("errorDetail", outcome.ReadableErrorDetail()));
    for (std::size_t i = 0; i < outcome.KeptRecordings().size(); ++i)
        properties.AddObject(Property("keptRecording." + std::to_string(i + 1), outcome.KeptRecordings()[i]));
    return properties;
}

// The test case of a run the component's test did not end: a missing device fails it, a
// refusal or an interruption makes it an error.
XmlObject JunitReport::StopCase(const RunStop& stop) const {
    XmlObject testcase = Element("testcase");
    testcase.SetAttribute("classname", XmlSafe(facts.subject.component + "." + facts.subject.device));
    // There is no outcome to pass to CaseName, so the name is taken from the same field it
    // returns. Both must stay equal, or a stopped run would start a separate history.
    testcase.SetAttribute("name", XmlSafe(facts.subject.test));
    testcase.SetAttribute("time", "0");
    XmlObject properties = Element("properties");
    properties.AddObject(Property("loop", std::to_string(stop.loop)));
    properties.AddObject(Property("verdict", stop.IsFailure() ? "failed" : "error"));
    properties.AddObject(Property("stop", stop.KindName()));
    testcase.AddObject(properties);
    // The element follows IsFailure(), as the counters in SuiteElement do. Change both together,
    // or the totals will contradict the cases.
    XmlObject verdict = Element(stop.IsFailure() ? "failure" : "error");
    verdict.SetAttribute("message", XmlSafe(stop.reason));
    verdict.SetAttribute("type", stop.KindName());
    testcase.AddObject(verdict);
    return testcase;
}

// CI systems show the files named as "[[ATTACHMENT|path]]" lines as a failed case's attachments.
std::string JunitReport::SystemOut(const RunOutcome& outcome) {
    std::string text = outcome.Output();
    // Passed and undecided runs return their output unchanged, even when recordings were kept.
    if (!outcome.Failed()) return text;
    // Each attachment must start on a line of its own, so a line break goes in only when the text
    // is not empty and does not already end with one. Output "done" is completed first; a second
    // path follows the line break that ended the first.
    for (const std::string& path : outcome.KeptRecordings())
        text += (text.empty() || text.back() == '\n' ? "" : "\n") + std::string("[[ATTACHMENT|") + path + "]]\n";
    return text;
}

void JunitReport::Write(const std::string& path) const { WriteReportFile(path, Text()); }

// A CI system follows a test's history by its name: repeated runs keep it, and their loop
// number is the "loop" property.
std::string JunitReport::CaseName(const RunOutcome&) const { return facts.subject.test; }
