/*
 * Builds one JSON object by joining strings, without a document tree. JsonString quotes and
 * escapes text, Member puts a name before a value, and Object and Array add the brackets, so each
 * piece must be valid JSON before it is passed on. Text() lays out the top level and calls Run for
 * each outcome; Run looks up the journal by loop number and hands the pointer, null included, to
 * the static helpers. In their results null means that the run has no journal, and an empty array
 * that its journal holds nothing of the kind.
 */
#include "host/report/JsonReport.h"

#include <optional>

#include "common/StringUtils.h"
#include "host/report/JsonText.h"
#include "host/report/ReportFile.h"
#include "host/report/SecondsText.h"

namespace {

// Only the name is quoted here; the value goes in as given. Member("loop", "3") yields the number
// 3, so text must pass through JsonString first, or the document is broken.
std::string Member(const std::string& name, const std::string& value) { return JsonString(name) + ": " + value; }

// Takes any container whose elements unpack into a name and a value, and keeps its order. Values
// are written as strings even when they look like numbers: a value of 1000 becomes "1000". An
// empty container gives {}.
template <class Pairs>
std::string Object(const Pairs& pairs) {
    std::string members;
    for (const auto& [name, value] : pairs) members += (members.empty() ? "" : ", ") + Member(name, JsonString(value));
    return "{" + members + "}";
}

// The items must be JSON already, since no quoting is done here. An empty list gives [].
std::string Array(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return "[" + text + "]";
}

// Channel 0 is the left one; any other number is reported as right.
std::string ChannelName(int channel) { return channel == 0 ? "left" : "right"; }

// A limit that is not set becomes null, which a reader can tell from a limit of 0.00. Others get
// two decimals, so -3.456 is written as -3.46.
std::string Number(const std::optional<double>& value) { return value ? strprintf("%.2f", *value) : "null"; }

// Empty text stands for a fact that is not known, and null says so more plainly than an empty
// string.
std::string TextOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

}  // namespace

JsonReport::JsonReport(const RunFacts& facts) : facts(facts) {}

std::string JsonReport::Text() const {
    std::string runs;
    // The first run is preceded by a line break alone and later ones by a comma too. The end of
    // the list is chosen below in the same way, so no runs at all give "[]" on one line.
    for (const RunOutcome& outcome : facts.outcomes) runs += (runs.empty() ? "\n    " : ",\n    ") + Run(outcome);
    std::vector<std::string> events;
    for (const std::string& event : facts.context.events) events.push_back(JsonString(event));
    // Parameters() and Counts() return members without braces around them, so they stand directly
    // at the top level. Wrapping either in an object would move the keys that readers look up.
    return "{\n  " + Member("component", JsonString(facts.subject.component)) + ",\n  " +
           Member("componentVersion", TextOrNull(facts.context.componentVersion)) + ",\n  " +
           Member("startTime", TextOrNull(facts.context.startTime)) + ",\n  " +
           Member("hostName", TextOrNull(facts.context.hostName)) + ",\n  " +
           Member("card", "{" + Member("name", TextOrNull(facts.context.cardName)) + ", " +
                              Member("driver", TextOrNull(facts.context.cardDriver)) + "}") +
           ",\n  " + Member("events", Array(events)) + ",\n  " + Member("device", JsonString(facts.subject.device)) +
           ",\n  " + Member("deviceCaption", JsonString(facts.subject.deviceCaption)) + ",\n  " +
           Member("test", JsonString(facts.subject.test)) + ",\n  " +
           Member("testCaption", JsonString(facts.subject.testCaption)) + ",\n  " + Parameters() + ",\n  " + Counts() +
           ",\n  " + Member("runs", "[" + runs + (runs.empty() ? "]" : "\n  ]")) + ",\n  " + Member("stop", Stop()) +
           "\n}\n";
}

void JsonReport::Write(const std::string& path) const { WriteReportFile(path, Text()); }

std::string JsonReport::Counts() const {
    int passed = 0, failed = 0, undecided = 0;
    for (const RunOutcome& outcome : facts.outcomes) {
        // Each outcome is asked all three questions on its own; the counts add up to the number of
        // runs as long as exactly one answer is yes.
        passed += outcome.Passed() ? 1 : 0;
        failed += outcome.Failed() ? 1 : 0;
        undecided += outcome.Undecided() ? 1 : 0;
    }
    int errors = 0;
    // A stop adds to failed or to errors, never to both, and counts as one more test. Two passed
    // runs, one failed run and a stop that is a failure give tests 4, passed 2, failed 2, errors
    // 0.
    if (facts.stop) (facts.stop->IsFailure() ? failed : errors) += 1;
    return Member("tests", std::to_string(facts.outcomes.size() + (facts.stop ? 1 : 0))) + ", " +
           Member("passed", std::to_string(passed)) + ", " + Member("failed", std::to_string(failed)) + ", " +
           Member("canceledOrBlocked", std::to_string(undecided)) + ", " + Member("errors", std::to_string(errors));
}

// How the runs stopped when the component's test did not end them; null when it did.
std::string JsonReport::Stop() const {
    if (!facts.stop) return "null";
    return "{" + Member("kind", JsonString(facts.stop->KindName())) + ", " +
           Member("reason", JsonString(facts.stop->reason)) + ", " + Member("loop", std::to_string(facts.stop->loop)) +
           "}";
}

// Returns a whole member, name included, for Text() to insert. "notSent" lists names alone, while
// the values are found under "used".
std::string JsonReport::Parameters() const {
    std::vector<std::string> unsent;
    for (const std::string& name : facts.unsent) unsent.push_back(JsonString(name));
    return Member("parameters", "{" + Member("sent", Object(facts.sent)) + ", " + Member("used", Object(facts.used)) +
                                    ", " + Member("notSent", Array(unsent)) + "}");
}

std::string JsonReport::Run(const RunOutcome& outcome) const {
    // Null when there is no journal for this loop. "triesSeen", "captions", "measurements" and
    // "recordings" then become null, but "evidenceProblems" stays an empty array.
    const RunJournal* journal = facts.JournalOf(outcome.Loop());
    std::vector<std::string> kept;
    for (const std::string& path : outcome.KeptRecordings()) kept.push_back(JsonString(path));
    std::vector<std::string> problems;
    if (journal)
        for (const std::string& problem : journal->Problems()) problems.push_back(JsonString(problem));
    std::vector<std::string> limits;
    for (const std::string& failure : outcome.HostLimitFailures()) limits.push_back(JsonString(failure));
    // SecondsText's result goes in without quotes, so it has to remain a plain JSON number.
    // "state" and "componentState" are both written because a limit of the host can fail a run
    // that the component passed.
    return "{" + Member("loop", std::to_string(outcome.Loop())) + ", " + Member("state", JsonString(outcome.State())) +
           ", " + Member("testTime", JsonString(outcome.TestTime())) + ", " +
           Member("seconds", SecondsText(outcome.Seconds())) + ", " + Member("output", JsonString(outcome.Output())) +
           ", " + Member("error", Error(outcome)) + ", " +
           Member("triesSeen", journal ? std::to_string(journal->CurrentTry()) : "null") + ", " +
           Member("captions", Captions(journal)) + ", " + Member("measurements", Measurements(journal)) + ", " +
           Member("keptRecordings", Array(kept)) + ", " + Member("evidenceProblems", Array(problems)) + ", " +
           Member("recordings", Recordings(journal)) + ", " +
           Member("componentState", JsonString(outcome.ComponentState())) + ", " +
           Member("hostLimitsFailed", Array(limits)) + "}";
}

// The operation captions as announced, with their tries: the levels of tests whose captions
// the host does not take apart are read there.
std::string JsonReport::Captions(const RunJournal* journal) {
    if (!journal) return "null";
    std::vector<std::string> items;
    for (const RunJournal::Announcement& announcement : journal->Announcements())
        items.push_back("{" + Member("try", std::to_string(announcement.tryNumber)) + ", " +
                        Member("caption", JsonString(announcement.caption)) + "}");
    return Array(items);
}

// Each level the test announced, with the try that measured it; null when the events were
// not followed.
std::string JsonReport::Measurements(const RunJournal* journal) {
    if (!journal) return "null";
    std::vector<std::string> items;
    // The readings are flattened: an announcement with two readings gives two items with the same
    // try, and one without readings gives none here but still appears under "captions". A
    // frequency of 0 means that none is known and becomes null.
    for (const RunJournal::Announcement& announcement : journal->Announcements())
        for (const MeasurementPlan::Reading& reading : announcement.readings)
            items.push_back("{" + Member("try", std::to_string(announcement.tryNumber)) + ", " +
                            Member("quantity", JsonString(reading.quantity)) + ", " +
                            Member("channel", JsonString(ChannelName(reading.channel))) + ", " +
                            Member("level", strprintf("%.2f", reading.level)) + ", " +
                            Member("unit", JsonString(MeasurementPlan::Reading::unit)) + ", " +
                            Member("frequency", reading.frequency ? std::to_string(reading.frequency) : "null") + ", " +
                            Member("limit", "{" + Member("min", Number(reading.minimum)) + ", " +
                                                Member("max", Number(reading.maximum)) + "}") +
                            "}");
    return Array(items);
}

// Each recording taken, with its analysis (RecordingAnalysis::Json); null when the events were
// not followed.
std::string JsonReport::Recordings(const RunJournal* journal) {
    if (!journal) return "null";
    std::vector<std::string> items;
    for (const KeptRecording& recording : journal->Recordings()) {
        // Json() delivers a complete value, so it is inserted unquoted. Its trailing line breaks
        // are removed to let the closing brace follow directly.
        std::string analysis = recording.analysis ? recording.analysis->Json() : "null";
        while (!analysis.empty() && analysis.back() == '\n') analysis.pop_back();
        items.push_back("{" + Member("file", JsonString(recording.fileName)) + ", " +
                        Member("try", std::to_string(recording.tryNumber)) + ", " +
                        Member("number", std::to_string(recording.number)) + ", " +
                        Member("tone", recording.tone ? std::to_string(*recording.tone) : "null") + ", " +
                        Member("analysis", analysis) + "}");
    }
    return Array(items);
}

std::string JsonReport::Error(const RunOutcome& outcome) {
    // Null rather than an object with empty texts, so a reader can test this one member for an
    // error.
    if (!outcome.HasError()) return "null";
    return "{" + Member("description", JsonString(outcome.ErrorDescription())) + ", " +
           Member("detail", JsonString(outcome.ReadableErrorDetail())) + "}";
}
