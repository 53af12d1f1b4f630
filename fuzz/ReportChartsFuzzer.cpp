// The host's report over whatever a run may hand it: the operation captions a test announced
// (levels, limits and tries the plan reads from them) and the bytes found in the recording
// file. The page is always finished, and in bounded time (libFuzzer's -timeout catches a
// chart that never ends); every chart in it is one well-formed SVG element; and a recording
// that is no WAV file the report reads is said to be so rather than drawn.
//
// Input: one byte of choices (bit 0 the harmonic distortion test instead of the frequency
// response test, bit 1 stereo, bit 2 the external frequency, bit 3 a tone marked on the
// recording), then lines up to a zero byte (the first two the limits, every further one a
// caption), then the recording's bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "fuzz/FuzzCheck.h"
#include "host/report/HtmlReport.h"
#include "host/report/RecordedWave.h"

namespace {

constexpr std::size_t maxCaptions = 64;

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start <= text.size() && lines.size() < maxCaptions) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

XmlObject Update(const std::string& test, const std::string& caption) {
    XmlObject update;
    update.SetTag(xmldef::diagUpdate);
    update.SetAttribute(xmldef::device, "Audio0");
    update.SetAttribute(xmldef::test, test);
    update.SetAttribute(xmldef::percentComplete, 0);
    update.SetAttribute(xmldef::currentState, xmldef::running);
    update.SetAttribute(xmldef::loop, 1);
    update.SetAttribute(xmldef::OperationCaption, caption);
    return update;
}

RunJournal JournalOf(std::uint8_t choices, const std::vector<std::string>& lines, const std::string& recording) {
    bool harmonic = choices & 1;
    std::string test = harmonic ? "harmonicDistortionTest" : "frequencyResponseTest";
    std::map<std::string, std::string> parameters = {
        {"TestRecordingFormat", choices & 2 ? "SelectStereo" : "SelectMono"},
        {"extFreq", choices & 4 ? "1" : "0"},
        {"minPowerdB", lines.size() > 0 ? lines[0] : ""},
        {harmonic ? "harmonicDistortion" : "dynamicPower", lines.size() > 1 ? lines[1] : ""}};
    RunJournal journal(1, MeasurementPlan(test, parameters));
    journal.Update(Update(test, ""));
    for (std::size_t i = 2; i < lines.size(); ++i) journal.Update(Update(test, lines[i]));
    KeptRecording kept;
    kept.tryNumber = journal.CurrentTry();
    kept.fileName = "Audio0-" + test + "-1-1-1.wav";
    if (choices & 8) kept.tone = static_cast<unsigned>(recording.size() * 37 % 12000);
    kept.bytes = recording;
    journal.AddRecording(kept);
    return journal;
}

void CheckCharts(const std::string& page) {
    for (std::string::size_type at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) {
        std::string::size_type end = page.find("</svg>", at);
        FuzzCheck(end != std::string::npos, "every chart is closed", page.substr(at, 200));
        std::string svg = page.substr(at, end + 6 - at);
        try {
            FuzzCheck(XmlObject(svg).GetTag() == "svg", "a chart is one svg element", svg.substr(0, 200));
        } catch (const VokError& error) {
            FuzzFailure("a chart is well-formed XML (" + error.GetText2() + ")", svg.substr(0, 2000));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string::size_type split = rest.find('\0');
    std::string text = rest.substr(0, split);
    std::string recording = split == std::string::npos ? "" : rest.substr(split + 1);
    RunSubject subject{"vudozeraze.so", "Audio0", "Audio device 1", "frequencyResponseTest", "Frequency response test"};
    std::vector<RunJournal> journals = {JournalOf(data[0], LinesOf(text), recording)};
    std::vector<RunOutcome> outcomes = {RunOutcome("<testResult currentState=\"failed\"/>", 1, 0.5)};
    std::string page = HtmlReport(RunFacts{subject, outcomes, {}, {}, {}, journals}).Text();
    CheckCharts(page);
    // Only the figure of the recording: a caption may carry any text, the refusal's too.
    std::string::size_type figure = page.find("<figure class=\"recording\"");
    FuzzCheck(figure != std::string::npos, "the recording has its figure", page.substr(0, 2000));
    std::string drawn = page.substr(figure, page.find("</figure>", figure) - figure);
    bool readable = RecordedWave::Parse(recording).has_value();
    FuzzCheck(readable == (drawn.find("<svg") != std::string::npos),
              "a recording is drawn exactly when it reads as a WAV file", drawn.substr(0, 2000));
    FuzzCheck(readable == (drawn.find("class=\"problem\"") == std::string::npos),
              "a recording that is not drawn is said to be unreadable", drawn.substr(0, 2000));
    return 0;
}
