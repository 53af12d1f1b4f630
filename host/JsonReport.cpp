/*
 * Builds the JSON text by joining strings: Text lays out the subject, the counts and the array of
 * runs, and Write hands the same text to a file. Nothing is cached, so each call reads the subject
 * and outcomes afresh; both are held by reference and must outlive the report.
 */
#include "host/JsonReport.h"

#include "host/ReportText.h"

namespace {

// Only the name is quoted here. The value must already be JSON, so text goes through JsonString
// first while numbers, arrays and null go in bare.
std::string Member(const std::string& name, const std::string& value) { return JsonString(name) + ": " + value; }

}  // namespace

JsonReport::JsonReport(const RunSubject& subject, const std::vector<RunOutcome>& outcomes)
    : subject(subject), outcomes(outcomes) {}

std::string JsonReport::Text() const {
    std::string runs;
    // The separator goes before each run, which leaves no trailing comma.
    for (const RunOutcome& outcome : outcomes) runs += (runs.empty() ? "\n    " : ",\n    ") + Run(outcome);
    return "{\n  " + Member("component", JsonString(subject.component)) + ",\n  " +
           Member("device", JsonString(subject.device)) + ",\n  " +
           Member("deviceCaption", JsonString(subject.deviceCaption)) + ",\n  " +
           Member("test", JsonString(subject.test)) + ",\n  " +
           Member("testCaption", JsonString(subject.testCaption)) + ",\n  " + Counts() + ",\n  " +
           Member("runs", "[" + runs + (runs.empty() ? "]" : "\n  ]")) + "\n}\n";
}

void JsonReport::Write(const std::string& path) const { WriteReportFile(path, Text()); }

// Each outcome is asked all three questions separately, and "tests" is the number of outcomes, not
// the sum of the other counts.
std::string JsonReport::Counts() const {
    int passed = 0, failed = 0, undecided = 0;
    for (const RunOutcome& outcome : outcomes) {
        passed += outcome.Passed() ? 1 : 0;
        failed += outcome.Failed() ? 1 : 0;
        undecided += outcome.Undecided() ? 1 : 0;
    }
    return Member("tests", std::to_string(outcomes.size())) + ", " + Member("passed", std::to_string(passed)) + ", " +
           Member("failed", std::to_string(failed)) + ", " + Member("canceledOrBlocked", std::to_string(undecided));
}

std::string JsonReport::Run(const RunOutcome& outcome) {
    return "{" + Member("loop", std::to_string(outcome.Loop())) + ", " + Member("state", JsonString(outcome.State())) +
           ", " + Member("testTime", JsonString(outcome.TestTime())) + ", " +
           Member("seconds", SecondsText(outcome.Seconds())) + ", " + Member("output", JsonString(outcome.Output())) +
           ", " + Member("error", Error(outcome)) + "}";
}

std::string JsonReport::Error(const RunOutcome& outcome) {
    // The member is written even without an error, so each run has the same keys.
    if (!outcome.HasError()) return "null";
    return "{" + Member("description", JsonString(outcome.ErrorDescription())) + ", " +
           Member("detail", JsonString(outcome.ReadableErrorDetail())) + "}";
}
