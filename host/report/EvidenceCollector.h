#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/RecordingFile.h"
#include "host/observers/EventObserver.h"
#include "host/report/RecordingWatch.h"
#include "host/report/RunJournal.h"
#include "host/report/RunSubject.h"

// Gathers the evidence of a test's runs from the events the host sees: a journal per run and
// the recordings. Whenever the component hands the host an event it is waiting inside the
// callback, between two steps of its test; if the recording file was finished since the last
// event, that is the moment to take it, before the next recording overwrites it. Taken
// recordings are copied into the keep directory (when there is one) and held for the report.
class EvidenceCollector : public EventObserver {
public:
    static constexpr const char* recordingFile = recordingFileName;

    // `keepDirectory` empty: recordings are held for the report only. Raises
    // std::runtime_error when the keep directory cannot be made or holds files already, or
    // the working directory (where the component records) cannot be watched.
    EvidenceCollector(const RunSubject& subject, std::map<std::string, std::string> parameters,
                      const std::string& keepDirectory);

    // Opens the journal of the run with this loop number.
    void BeginRun(int loop);
    // Takes a recording the run's last event did not see, and closes the run's journal.
    void EndRun();
    void Seen(const XmlObject& event, const std::string& reply) override;

    // The journals of the runs, in order.
    const std::vector<RunJournal>& Journals() const { return journals; }
    // A copy, safe to take while a run goes on.
    std::vector<RunJournal> JournalsNow() const {
        std::lock_guard<std::mutex> lock(mutex);
        return journals;
    }
    // The paths of the recordings kept on disk for the run with this loop number.
    std::vector<std::string> KeptPaths(int loop) const;
    // What went wrong with the evidence of the run with this loop number (a recording not
    // taken, a copy not written), for the operator and every report; none when nothing did.
    std::vector<std::string> Problems(int loop) const;

private:
    void TakeRecordings(RunJournal& journal);
    void Keep(RunJournal& journal, KeptRecording& recording);
    std::string FileName(int loop, int tryNumber, int number) const;

    RunSubject subject;
    std::map<std::string, std::string> parameters;
    std::string keepDirectory;
    RecordingWatch watch;
    mutable std::mutex mutex;  // prompts on threads of their own report too
    std::vector<RunJournal> journals;
    bool running = false;
};
