#include "host/report/EvidenceCollector.h"

#include <stdexcept>
#include <system_error>

#include <filesystem>

#include "common/xmldef.h"
#include "host/report/EvidenceFiles.h"

namespace {

// A directory that holds files already would mix another run's recordings (or files planted
// under the names this run will use) with this run's: only a new or empty one is taken.
std::string CreatedDirectory(const std::string& directory) {
    if (directory.empty()) return directory;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory))
        throw std::runtime_error("cannot make the directory " + directory + " for recordings" +
                                 (error ? ": " + error.message() : ""));
    if (!evidencefiles::IsEmptyDirectory(directory))
        throw std::runtime_error("the directory " + directory +
                                 " for recordings holds files already; give a new or empty one");
    return directory;
}

}  // namespace

EvidenceCollector::EvidenceCollector(const RunSubject& subject, std::map<std::string, std::string> parameters,
                                     const std::string& keepDirectory)
    : subject(subject),
      parameters(std::move(parameters)),
      keepDirectory(CreatedDirectory(keepDirectory)),
      watch(".", recordingFile) {}

void EvidenceCollector::BeginRun(int loop) {
    std::lock_guard<std::mutex> lock(mutex);
    // A recording finished before this run (an earlier program's) is none of its evidence.
    watch.FinishedWrites();
    journals.emplace_back(loop, MeasurementPlan(subject.test, parameters));
    running = true;
}

void EvidenceCollector::EndRun() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!running) return;
    TakeRecordings(journals.back());
    // After the run, so that the test's timing between its recordings is the component's own.
    journals.back().AnalyseRecordings();
    running = false;
}

void EvidenceCollector::Seen(const XmlObject& event, const std::string& reply) {
    try {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running) return;
        RunJournal& journal = journals.back();
        // The try a recording belongs to may only be known from the event that follows it.
        if (event.GetTag() == xmldef::diagUpdate) journal.Update(event);
        if (event.GetTag() == xmldef::diagPrompt) journal.Prompt(event, reply);
        TakeRecordings(journal);
    } catch (...) {
        // Evidence is a side matter: it never disturbs the run or crosses into the component.
    }
}

void EvidenceCollector::TakeRecordings(RunJournal& journal) {
    int finished = watch.FinishedWrites();
    if (finished == 0) return;
    if (finished > 1) {
        journal.AddProblem(std::to_string(finished - 1) + " recording(s) of try " +
                           std::to_string(journal.CurrentTry()) + " were overwritten before the host could take them");
        journal.SkipRecordings(finished - 1);
    }
    std::string why;
    std::optional<std::string> bytes = evidencefiles::ReadOwnRecording(recordingFile, &why);
    if (!bytes) {
        // No recording of the test's, so none of its numbers: the next one the test makes is
        // kept under the number this one would have had.
        journal.AddProblem(std::string(recordingFile) + " of try " + std::to_string(journal.CurrentTry()) +
                           " was not taken: it is no recording of this run (" + why + ")");
        return;
    }
    KeptRecording recording;
    recording.tryNumber = journal.CurrentTry();
    recording.number = journal.NextRecordingNumber();
    recording.fileName = FileName(journal.Loop(), recording.tryNumber, recording.number);
    recording.tone = journal.Plan().ToneOfRecording(recording.number);
    recording.bytes = std::move(*bytes);
    Keep(journal, recording);
    journal.AddRecording(std::move(recording));
}

void EvidenceCollector::Keep(RunJournal& journal, KeptRecording& recording) {
    if (keepDirectory.empty()) return;
    std::string path = keepDirectory + "/" + recording.fileName;
    std::string failure = evidencefiles::WriteNewFile(path, recording.bytes);
    if (failure.empty())
        recording.path = path;
    else
        journal.AddProblem("cannot write " + path + ": " + failure);
}

std::string EvidenceCollector::FileName(int loop, int tryNumber, int number) const {
    std::string name = subject.device + "-" + subject.test + "-" + std::to_string(loop) + "-" +
                       std::to_string(tryNumber) + "-" + std::to_string(number) + ".wav";
    for (char& c : name)
        if (c == '/') c = '_';  // a device name must not lead out of the directory
    return name;
}

std::vector<std::string> EvidenceCollector::KeptPaths(int loop) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> paths;
    for (const RunJournal& journal : journals)
        if (journal.Loop() == loop)
            for (const KeptRecording& recording : journal.Recordings())
                if (!recording.path.empty()) paths.push_back(recording.path);
    return paths;
}

std::vector<std::string> EvidenceCollector::Problems(int loop) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> problems;
    for (const RunJournal& journal : journals)
        if (journal.Loop() == loop)
            problems.insert(problems.end(), journal.Problems().begin(), journal.Problems().end());
    return problems;
}
