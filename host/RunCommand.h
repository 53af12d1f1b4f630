#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/EventDisplay.h"
#include "host/HostOptions.h"
#include "host/HostSession.h"
#include "host/OperatorConsole.h"
#include "host/PromptAnswerer.h"
#include "host/RunRequest.h"
#include "host/TryFollower.h"
#include "host/report/EvidenceCollector.h"
#include "host/report/RunFacts.h"
#include "host/report/RunOutcome.h"

// `run DEVICE TEST [NAME=VALUE ...]`: identifies the devices, checks the request against what
// was found, runs the test (--loop times) with Ctrl-C sending the cancel command, tells the
// operator how each run ended and writes the --junit, --json and --report files; with
// --keep-recordings or --report the runs' evidence is gathered from their events.
class RunCommand {
public:
    RunCommand(const HostOptions& options, HostSession& session, OperatorConsole& console, EventDisplay& display,
               TryFollower& tries, PromptAnswerer& answerer);
    // The exit status: the worst of the runs (canceled or blocked over failed over passed).
    int Execute();

private:
    RunRequest Prepare();
    // One line on standard error before a speaker test when the speaker cannot sound at all.
    void WarnWhenTheSpeakerCannotSound(const XmlObject& device);
    std::vector<RunOutcome> RunLoops(const RunRequest& request);
    RunOutcome RunOnce(const RunRequest& request, int loop);
    std::unique_ptr<EvidenceCollector> StartCollecting(const RunRequest& request) const;
    void Cancel(const RunRequest& request, bool byInterrupt);
    void Announce(const RunSubject& subject, int loop) const;
    void PrintSummary(const RunOutcome& outcome) const;
    // After --loop N: how many runs passed, failed and were canceled or blocked, and how long
    // they all took.
    void PrintLoopSummary(const std::vector<RunOutcome>& outcomes, double seconds) const;
    // The component's diagnostics version; empty when it refuses to say.
    std::string ComponentVersion() const;
    RunFacts Facts(const RunRequest& request, const std::vector<RunOutcome>& outcomes) const;
    void WriteReports(const RunRequest& request, const std::vector<RunOutcome>& outcomes) const;
    void WriteInterruptedReports(const RunRequest& request);
    struct NoSoundCard;
    static int CombinedStatus(const std::vector<RunOutcome>& outcomes);

    const HostOptions& options;
    HostSession& session;
    OperatorConsole& console;
    EventDisplay& display;
    TryFollower& tries;
    PromptAnswerer& answerer;
    std::unique_ptr<EvidenceCollector> evidence;
    RunContext context;
    // The runs that ended, for the files a quitting signal still writes.
    std::mutex doneMutex;
    std::vector<RunOutcome> done;
};
