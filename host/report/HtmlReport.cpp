/*
 * Builds the whole page as one string and hands it to WriteReportFile. Text() writes the head and
 * title, then appends one section per outcome: a facts table and, where the run has a journal, its
 * measurements, prompts and recordings. The helpers return finished markup that is only
 * concatenated afterwards, so text must go through HtmlText or HtmlWithBreaks inside the helper
 * that takes it in, exactly once. Nothing here changes the facts or keeps state between calls.
 */
#include "host/report/HtmlReport.h"

#include <algorithm>

#include "host/report/HtmlText.h"
#include "host/report/MeasurementCharts.h"
#include "host/report/RecordingCharts.h"
#include "host/report/ReportFile.h"
#include "host/report/SecondsText.h"

namespace {

// A few periods of any reference tone, where clipping or a second harmonic shows in the shape.
constexpr double waveformDetailMilliseconds = 10;

// The two data-state selectors match the text of RunOutcome::State() that RunSection writes into
// the attribute. A state other than "passed" or "failed" keeps the plain grey border.
const char style[] =
    "body{font-family:sans-serif;margin:24px;color:#222}"
    "section.run{border:1px solid #ccc;border-radius:6px;padding:12px 18px;margin:18px 0}"
    "section.run[data-state=passed]{border-left:8px solid #2ca02c}"
    "section.run[data-state=failed]{border-left:8px solid #d62728}"
    "table{border-collapse:collapse;margin:8px 0}td,th{border:1px solid #ddd;padding:4px 8px;"
    "text-align:left;vertical-align:top}th{background:#f3f3f3}"
    "figure{margin:10px 0}figcaption{font-size:13px;color:#555}.problem{color:#b00}";

// The name is escaped here, but valueHtml goes in as markup: callers escape their text first, or
// tags such as the code elements of the parameters would show as text. The class goes in unescaped
// too, so pass literals.
std::string Row(const std::string& name, const std::string& valueHtml, const std::string& cssClass = "") {
    return "<tr" + (cssClass.empty() ? "" : " class=\"" + cssClass + "\"") + "><th>" + HtmlText(name) + "</th><td>" +
           valueHtml + "</td></tr>\n";
}

// The answer is a zero-based index into the choices: with two choices 0 and 1 name one, while -1
// or 2 gives the canceled text. The result is plain text, which PromptsPart escapes.
std::string AnswerText(const RunJournal::PromptExchange& exchange) {
    if (exchange.answer < 0 || exchange.answer >= static_cast<int>(exchange.choices.size()))
        return "(no answer: the test was canceled)";
    // The choice itself: how the host numbers choices on its console is no matter here.
    return exchange.choices[static_cast<std::size_t>(exchange.answer)];
}

// The separator is added only once something has been gathered, so an empty list gives an empty
// string and {"Yes", "No"} gives "Yes, No".
std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

}  // namespace

HtmlReport::HtmlReport(const RunFacts& facts) : facts(facts) {}

std::string HtmlReport::Text() const {
    std::string title = facts.subject.test + " on " + facts.subject.device;
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       HtmlText(title) + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n<h1>" +
                       HtmlText(title) + "</h1>\n<p>" + HtmlText(facts.subject.testCaption) + " &middot; " +
                       HtmlText(facts.subject.deviceCaption) + " &middot; " + HtmlText(facts.subject.component) +
                       " &middot; " + std::to_string(facts.outcomes.size()) + " run(s)</p>\n";
    // The loop number ties an outcome to its journal. JournalOf may give null, and RunSection then
    // shows the facts table alone.
    for (const RunOutcome& outcome : facts.outcomes) page += RunSection(outcome, facts.JournalOf(outcome.Loop()));
    return page + "</body>\n</html>\n";
}

// The text is complete before WriteReportFile is called, so an exception while building it leaves
// the file untouched.
void HtmlReport::Write(const std::string& path) const { WriteReportFile(path, Text()); }

std::string HtmlReport::RunSection(const RunOutcome& outcome, const RunJournal* journal) const {
    std::string section = "<section class=\"run\" id=\"run-" + std::to_string(outcome.Loop()) + "\" data-state=\"" +
                          HtmlText(outcome.State()) + "\">\n<h2>Run " + std::to_string(outcome.Loop()) + ": " +
                          HtmlText(outcome.State()) + "</h2>\n" + FactsTable(outcome);
    // This is the one null check of the journal: the three parts take a reference and rely on it.
    if (journal) section += MeasurementsPart(*journal) + PromptsPart(*journal) + RecordingsPart(*journal);
    return section + "</section>\n";
}

std::string HtmlReport::FactsTable(const RunOutcome& outcome) const {
    // Gathers markup, not text: each name and value is escaped on its own and wrapped, so the
    // string goes to Row as it is.
    std::string parameters;
    for (const auto& [name, value] : facts.sent)
        parameters += "<code>" + HtmlText(name) + "=" + HtmlText(value) + "</code> ";
    std::string used;
    for (const auto& [name, value] : facts.used) {
        // A used value counts as sent unless its name is listed in facts.unsent. Only the name is
        // compared, so the names in both lists must be spelled alike.
        bool sent = std::find(facts.unsent.begin(), facts.unsent.end(), name) == facts.unsent.end();
        used += "<code>" + HtmlText(name) + "=" + HtmlText(value) + "</code>" + (sent ? " " : " (not sent) ");
    }
    // With nothing sent the row still stands and says "none", but with no used values known their
    // row is dropped, since an empty one would claim that the test used none.
    std::string table = "<table class=\"facts\">\n" +
                        Row("device", HtmlText(facts.subject.device + " (" + facts.subject.deviceCaption + ")")) +
                        Row("test", HtmlText(facts.subject.test + " (" + facts.subject.testCaption + ")")) +
                        Row("parameters sent", parameters.empty() ? "none" : parameters) +
                        (facts.used.empty() ? "" : Row("parameters used", used)) +
                        Row("state", HtmlText(outcome.State()), "state") +
                        Row("test time", HtmlText(outcome.TestTime() + " (" + SecondsText(outcome.Seconds()) + " s)"));
    // Both error rows depend on HasError(). Only the detail goes through HtmlWithBreaks, which
    // keeps its line breaks; in the description a "<br>" would appear as text.
    if (outcome.HasError())
        table += Row("error", HtmlText(outcome.ErrorDescription()), "error") +
                 Row("detail", HtmlWithBreaks(outcome.ErrorDetail()), "detail");
    if (!outcome.Output().empty()) table += Row("output", HtmlWithBreaks(outcome.Output()));
    return table + "</table>\n";
}

std::string HtmlReport::MeasurementsPart(const RunJournal& journal) {
    // Returning before the heading keeps a run without announcements from showing an empty table.
    if (journal.Announcements().empty()) return "";
    std::string part = "<h3>Measurements announced</h3>\n";
    // Each chart goes into its figure unescaped, as it is markup already; HtmlText would turn it
    // into visible source.
    for (const std::string& chart : measurementcharts::Charts(journal))
        part += "<figure class=\"levels\">" + chart + "</figure>\n";
    part += "<table class=\"announcements\"><tr><th>try</th><th>operation</th></tr>\n";
    for (const RunJournal::Announcement& announcement : journal.Announcements())
        part += "<tr><td>" + std::to_string(announcement.tryNumber) + "</td><td>" + HtmlText(announcement.caption) +
                "</td></tr>\n";
    return part + "</table>\n";
}

std::string HtmlReport::PromptsPart(const RunJournal& journal) {
    if (journal.Prompts().empty()) return "";
    std::string part =
        "<h3>Prompts and answers</h3>\n<table class=\"prompts\"><tr><th>try</th><th>prompt</th>"
        "<th>choices</th><th>answer</th></tr>\n";
    // Joined and AnswerText return plain text, so the finished string of each is escaped here.
    for (const RunJournal::PromptExchange& exchange : journal.Prompts())
        part += "<tr><td>" + std::to_string(exchange.tryNumber) + "</td><td>" + HtmlText(exchange.message) +
                "</td><td>" + HtmlText(Joined(exchange.choices)) + "</td><td class=\"answer\">" +
                HtmlText(AnswerText(exchange)) + "</td></tr>\n";
    return part + "</table>\n";
}

std::string HtmlReport::RecordingsPart(const RunJournal& journal) {
    // Unlike the measurements and prompts, this part keeps its heading when empty, so that a
    // missing recording is stated. The problems follow in either case, as they may explain why
    // none is there.
    std::string part = "<h3>Recordings</h3>\n";
    if (journal.Recordings().empty()) part += "<p class=\"no-recording\">No recording was made in this run.</p>\n";
    for (const KeptRecording& recording : journal.Recordings()) part += RecordingFigure(recording);
    for (const std::string& problem : journal.Problems())
        part += "<p class=\"problem\">" + HtmlText(problem) + "</p>\n";
    return part;
}

// The recording's analysis beside its spectrum: per channel the tone, its level (dBFS, AES17),
// THD+N, SNR, noise floor and glitches. These figures are the host's, not the test's verdict.
std::string HtmlReport::AnalysisTable(const RecordingAnalysis& analysis) {
    std::string table =
        "<table class=\"analysis\">\n<caption>Analysis (levels in dBFS, a full-scale sine is 0 dBFS; "
        "it does not change the test's verdict)</caption>\n<tr><th>channel</th><th>tone (Hz)</th>"
        "<th>level (dBFS)</th><th>THD+N (dB)</th><th>SNR (dB)</th><th>noise floor (dBFS)</th>"
        "<th>glitches</th></tr>\n";
    const std::vector<ChannelAnalysis>& channels = analysis.channelAnalyses;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const ChannelAnalysis& channel = channels[c];
        std::string glitches;
        // Times carry four decimals, a tenth of a millisecond: 1.23456 s is written as 1.2346 s.
        for (const Glitch& glitch : channel.glitches)
            glitches += (glitches.empty() ? "" : ", ") + std::string(GlitchKindName(glitch.kind)) + " at " +
                        Fixed(glitch.seconds, 4) + " s";
        // A figure the analysis does not have becomes "-", which keeps it apart from a measured
        // 0.0.
        auto figure = [](const std::optional<double>& value) { return value ? Fixed(*value, 1) : std::string("-"); };
        // One channel is "mono", two are "L" and "R", and more are numbered from 1, so the first
        // of six is "1". The name also fills the data-channel attribute.
        std::string name = channels.size() == 1   ? "mono"
                           : channels.size() == 2 ? (c == 0 ? "L" : "R")
                                                  : std::to_string(c + 1);
        // Frequency and level mean something only when toneFound is set, so both are tested on it.
        // The glitch count is in data-count as a plain number, apart from the readable list.
        table += "<tr data-channel=\"" + name + "\"><td>" + name + "</td><td>" +
                 (channel.toneFound ? Fixed(channel.frequency, 1) : "no tone") + "</td><td>" +
                 (channel.toneFound ? Fixed(channel.levelDbfs, 1) : "-") + "</td><td class=\"thdn\">" +
                 figure(channel.thdnDb) + "</td><td>" + figure(channel.snrDb) + "</td><td>" +
                 Fixed(channel.noiseFloorDbfs, 1) + "</td><td class=\"glitches\" data-count=\"" +
                 std::to_string(channel.glitches.size()) + "\">" + (glitches.empty() ? "none" : HtmlText(glitches)) +
                 "</td></tr>\n";
    }
    return table + "</table>\n";
}

std::string HtmlReport::RecordingFigure(const KeptRecording& recording) {
    // The caption is put together as plain text and escaped as a whole below. Try 2, recording 1
    // with a 1000 Hz tone reads "NAME (try 2, recording 1, tone 1000 Hz)"; "kept as" follows only
    // when a path is set.
    std::string caption = recording.fileName + " (try " + std::to_string(recording.tryNumber) + ", recording " +
                          std::to_string(recording.number) +
                          (recording.tone ? ", tone " + std::to_string(*recording.tone) + " Hz" : "") + ")" +
                          (recording.path.empty() ? "" : ", kept as " + recording.path);
    std::string figure = "<figure class=\"recording\" data-file=\"" + HtmlText(recording.fileName) +
                         "\">\n<figcaption>" + HtmlText(caption) + "</figcaption>\n";
    // The charts come from the bytes held in memory, not from the kept file. When they cannot be
    // parsed, the figure is closed at once with a problem line, so the page's markup stays
    // balanced and *wave is never reached empty.
    std::optional<RecordedWave> wave = RecordedWave::Parse(recording.bytes);
    if (!wave)
        return figure + "<p class=\"problem\">The recording is no PCM WAV file this report can read.</p></figure>\n";
    // Markers of all channels share one list, channel by channel and so not sorted by time. Only a
    // two-channel recording gets " L" or " R" added. Without an analysis the list stays empty and
    // the waveforms are still drawn.
    std::vector<std::pair<double, std::string>> glitches;
    if (recording.analysis) {
        const std::vector<ChannelAnalysis>& channels = recording.analysis->channelAnalyses;
        for (std::size_t c = 0; c < channels.size(); ++c)
            for (const Glitch& glitch : channels[c].glitches)
                glitches.emplace_back(glitch.seconds, std::string(GlitchKindName(glitch.kind)) +
                                                          (channels.size() == 2 ? (c == 0 ? " L" : " R") : ""));
    }
    figure += recordingcharts::Waveform(
        *wave,
        "Waveform, " + std::to_string(wave->SampleRate()) + " Hz, " + std::to_string(wave->BitsPerSample()) + " bit", 0,
        glitches);
    // The "10 ms" in this caption is written by hand: change it together with
    // waveformDetailMilliseconds.
    figure += recordingcharts::Waveform(*wave, "Its first 10 ms", waveformDetailMilliseconds, glitches);
    figure += recordingcharts::SpectrumChart(*wave, recording.tone, "Magnitude spectrum");
    // The spectrum above needs only the wave, so it is shown even when there is no analysis to
    // tabulate.
    if (recording.analysis) figure += AnalysisTable(*recording.analysis);
    figure += "<p class=\"db-scale\">" + HtmlText(recordingcharts::TestScaleNote(*wave)) + "</p>\n";
    return figure + "</figure>\n";
}
