#pragma once
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "host/report/KeptRecording.h"
#include "host/report/MeasurementPlan.h"
#include "host/report/PromptTry.h"

// What one run of a test showed the host, in order: the operation captions with the levels
// they announce, the prompts with the answers given, and the recordings taken, each with the
// try it belongs to, as PromptTry reads it from the prompts and captions.
class RunJournal {
public:
    struct Announcement {
        int tryNumber = 1;
        std::string caption;
        std::vector<MeasurementPlan::Reading> readings;
    };
    struct PromptExchange {
        int tryNumber = 1;
        std::string message;
        std::vector<std::string> choices;
        // The choice number given; negative when the prompt got no answer.
        int answer = -1;
    };

    RunJournal(int loop, MeasurementPlan plan);

    // Takes a progress event; a caption that repeats on a progress step is no announcement.
    void Update(const XmlObject& update);
    void Prompt(const XmlObject& prompt, const std::string& reply);
    void AddRecording(KeptRecording recording);
    // Analyses each recording not analysed yet (at the tone the test played, when known).
    void AnalyseRecordings();
    // A note for the report (a recording that could not be kept, one that was overwritten).
    void AddProblem(const std::string& text) { problems.push_back(text); }

    int Loop() const { return loop; }
    int CurrentTry() const { return tries.Number(); }
    // The number the next recording of the current try gets.
    int NextRecordingNumber() const { return recordingsThisTry + 1; }
    // Leaves out numbers of recordings the host could not take.
    void SkipRecordings(int count) { recordingsThisTry += count; }
    const MeasurementPlan& Plan() const { return tries.Plan(); }
    const std::vector<Announcement>& Announcements() const { return announcements; }
    const std::vector<PromptExchange>& Prompts() const { return prompts; }
    const std::vector<KeptRecording>& Recordings() const { return recordings; }
    const std::vector<std::string>& Problems() const { return problems; }

private:
    int loop;
    PromptTry tries;
    int recordingsThisTry = 0;
    std::string lastCaption;
    std::string lastPercent;
    bool stepDue = false;
    std::vector<Announcement> announcements;
    std::vector<PromptExchange> prompts;
    std::vector<KeptRecording> recordings;
    std::vector<std::string> problems;
};
