#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/report/RunJournal.h"
#include "host/report/RunOutcome.h"
#include "host/report/RunSubject.h"

// The evidence of a test's runs as one self-contained HTML page: no script, no style sheet,
// picture or font fetched from anywhere, every chart an inline SVG. Per run: device, test,
// the parameters sent and those the test used, state, test time, error and detail; the announced levels against their
// limits; the prompts with the answers given; each recording's waveform and spectrum.
class HtmlReport {
public:
    // `journals` may lack a run (its section then shows the result alone). `subject`, `outcomes`
    // and `journals` are kept by reference: they must outlive the report.
    HtmlReport(const RunSubject& subject, std::vector<std::pair<std::string, std::string>> sentParameters,
               const std::vector<RunOutcome>& outcomes, const std::vector<RunJournal>& journals);

    // The values the test used, by name, and which of them the run did not send; without
    // them the page shows what was sent alone.
    void SetParametersUsed(std::map<std::string, std::string> values, std::vector<std::string> unsent);
    std::string Text() const;
    // Raises std::runtime_error when the file cannot be written.
    void Write(const std::string& path) const;

private:
    std::string RunSection(const RunOutcome& outcome, const RunJournal* journal) const;
    std::string FactsTable(const RunOutcome& outcome) const;
    static std::string MeasurementsPart(const RunJournal& journal);
    static std::string PromptsPart(const RunJournal& journal);
    static std::string RecordingsPart(const RunJournal& journal);
    static std::string RecordingFigure(const KeptRecording& recording);
    const RunJournal* JournalOf(int loop) const;

    const RunSubject& subject;
    std::vector<std::pair<std::string, std::string>> sentParameters;
    std::map<std::string, std::string> usedParameters;
    std::vector<std::string> unsentParameters;
    const std::vector<RunOutcome>& outcomes;
    const std::vector<RunJournal>& journals;
};
