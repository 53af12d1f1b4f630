#pragma once
#include <string>

#include "host/report/RunFacts.h"

// The evidence of a test's runs as one self-contained HTML page: no script, no style sheet,
// picture or font fetched from anywhere, every chart an inline SVG. Per run: device, test,
// the parameters sent and those the test used, state, test time, error and detail; the announced levels against their
// limits; the prompts with the answers given; each recording's waveform and spectrum.
class HtmlReport {
public:
    // A run without its journal shows its result alone; without the values the test used the
    // page shows what was sent alone. `facts` must outlive the report.
    explicit HtmlReport(const RunFacts& facts);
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
    static std::string AnalysisTable(const RecordingAnalysis& analysis);

    const RunFacts& facts;
};
