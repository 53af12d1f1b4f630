#include "host/report/RunJournal.h"

#include <cstdlib>

#include "common/xmldef.h"
#include "host/report/RecordedWave.h"

RunJournal::RunJournal(int loop, MeasurementPlan plan) : loop(loop), tries(std::move(plan)) {}

// A caption event leaves the progress as it was; a progress step sends the caption again. In a
// test that steps its progress after each caption, the event after a caption is that step even
// when the percentage stays the same (a later try's caption comes at the last try's
// percentage): it is the caption of a new try only when no step is due.
void RunJournal::Update(const XmlObject& update) {
    std::string caption = update.GetAttributeValue(xmldef::OperationCaption, "");
    std::string percent = update.GetAttributeValue(xmldef::percentComplete, "");
    bool repeated = caption == lastCaption;
    bool announced = !caption.empty() && (!repeated || (percent == lastPercent && !stepDue));
    lastCaption = caption;
    lastPercent = percent;
    stepDue = announced && tries.Plan().StepsProgressAfterCaption();
    if (!announced) return;
    PromptTry::Caption read = tries.ReadCaption(caption);
    if (read.laterTry) recordingsThisTry = 0;
    announcements.push_back({tries.Number(), caption, std::move(read.readings)});
}

void RunJournal::Prompt(const XmlObject& prompt, const std::string& reply) {
    std::string message = prompt.GetContent();
    if (tries.ReadPrompt(message)) recordingsThisTry = 0;
    PromptExchange exchange{tries.Number(), message, {}, -1};
    for (const XmlObject& child : prompt.GetObjects())
        if (child.GetTag() == xmldef::option) exchange.choices.push_back(child.GetAttributeValue(xmldef::caption, ""));
    try {
        exchange.answer = std::atoi(XmlObject(reply).GetAttributeValue(xmldef::value, "-1").c_str());
    } catch (...) {
        exchange.answer = -1;  // a reply that is no XML answered nothing
    }
    prompts.push_back(exchange);
}

void RunJournal::AddRecording(KeptRecording recording) {
    // The maximum keeps a lower number added late from making the next number repeat.
    recordingsThisTry = std::max(recordingsThisTry, recording.number);
    recordings.push_back(std::move(recording));
}

void RunJournal::AnalyseRecordings() {
    for (KeptRecording& recording : recordings) {
        if (recording.analysis) continue;
        std::optional<RecordedWave> wave = RecordedWave::Parse(recording.bytes);
        if (!wave || wave->ChannelCount() == 0) continue;
        std::vector<float> interleaved;
        interleaved.reserve(wave->FrameCount() * wave->ChannelCount());
        for (std::size_t frame = 0; frame < wave->FrameCount(); ++frame)
            for (std::size_t channel = 0; channel < wave->ChannelCount(); ++channel)
                interleaved.push_back(static_cast<float>(wave->Channel(channel)[frame]));
        std::optional<double> tone;
        if (recording.tone) tone = static_cast<double>(*recording.tone);
        recording.analysis = RecordingAnalysis::OfSamples(interleaved, static_cast<int>(wave->ChannelCount()),
                                                          wave->SampleRate(), wave->BitsPerSample(), tone);
        recording.analysis->file = recording.fileName;
    }
}
