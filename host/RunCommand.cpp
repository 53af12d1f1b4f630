#include "host/RunCommand.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>

#include "audio/hardware/probe/Speaker.h"
#include "common/StringUtils.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "host/CancelWatcher.h"
#include "host/ExitStatus.h"
#include "host/Identification.h"
#include "host/ReadableDetail.h"
#include "host/RunReports.h"
#include "host/UsageError.h"
#include "host/SoundCardAbsence.h"
#include "host/TerminalText.h"
#include "host/report/ComponentReply.h"
#include "host/report/RunFacts.h"
#include "host/report/SecondsText.h"

namespace {

// Takes the cancel hooks back from the answerer before the watcher they point to goes.
struct CancelHooks {
    CancelHooks(PromptAnswerer& answerer, CancelWatcher& watcher) : answerer(answerer) {
        answerer.SetCancelHooks([&watcher] { return watcher.Requested(); }, [&watcher] { watcher.RequestCancel(); });
    }
    // Setting the hooks waits for the answerer's lock, so a prompt still using the watcher
    // finishes before the watcher is destroyed.
    ~CancelHooks() { answerer.SetCancelHooks(nullptr, nullptr); }
    PromptAnswerer& answerer;
};

// The console keeps sounding its last tone until it is told otherwise, so a tone test that the
// program's end cuts off would leave the speaker on. The ALSA mixer is put back by the component
// itself when a run ends; a quitting signal that ends the program mid-run leaves it as the test
// set it: the component has no command to put it back, and one sent from this thread would race
// the test still changing the mixer on the main one.
void SilenceSpeaker() { beep(0); }

std::string ChannelLabel(std::size_t channel, std::size_t count) {
    if (count == 1) return "mono";
    return count == 2 ? (channel == 0 ? "left" : "right") : "channel " + std::to_string(channel + 1);
}

// What the recordings' analysis shows beyond the host's own limits; none without limits.
std::vector<std::string> BrokenHostLimits(const HostOptions& options, const RunJournal& journal) {
    std::vector<std::string> broken;
    int glitches = 0;
    std::string where;
    for (const KeptRecording& recording : journal.Recordings()) {
        if (!recording.analysis) continue;
        const std::vector<ChannelAnalysis>& channels = recording.analysis->channelAnalyses;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const ChannelAnalysis& channel = channels[c];
            if (options.maxThdnDb && channel.thdnDb && *channel.thdnDb > *options.maxThdnDb)
                broken.push_back("max-thdn: " + recording.fileName + " " + ChannelLabel(c, channels.size()) +
                                 " THD+N " + strprintf("%.1f", *channel.thdnDb) + " dB, above " +
                                 strprintf("%g", *options.maxThdnDb) + " dB");
            for (const Glitch& glitch : channel.glitches) {
                ++glitches;
                if (where.size() < 200)
                    where += std::string(where.empty() ? "" : ", ") + GlitchKindName(glitch.kind) + " at " +
                             strprintf("%.4f", glitch.seconds) + " s in " + recording.fileName + " " +
                             ChannelLabel(c, channels.size());
            }
        }
    }
    if (options.maxGlitches && glitches > *options.maxGlitches)
        broken.push_back("max-glitches: " + std::to_string(glitches) + " glitch(es), above " +
                         std::to_string(*options.maxGlitches) + " (" + where + ")");
    return broken;
}

std::string Named(const std::string& name, const std::string& caption) {
    // "tone" with the caption "Tone test" gives "tone (Tone test)"; an empty or identical caption
    // leaves the name alone.
    return caption.empty() || caption == name ? name : name + " (" + caption + ")";
}

}  // namespace

RunCommand::RunCommand(const HostOptions& options, HostSession& session, OperatorConsole& console,
                       EventDisplay& display, TryFollower& tries, PromptAnswerer& answerer)
    : options(options), session(session), console(console), display(display), tries(tries), answerer(answerer) {}

// A device that is not there because no sound card was found is a failed test for the
// files, where a device the machine has none of by name is the operator's mistake.
struct RunCommand::NoSoundCard : UsageError {
    using UsageError::UsageError;
};

int RunCommand::Execute() {
    context = StartingContext();
    // A run's latency is measured by the latency command, not by a test: no run carries one.
    if (options.maxLatencyMs)
        context.events.push_back("--max-latency " + strprintf("%g", *options.maxLatencyMs) +
                                 " ms: not applied, the runs measure no latency");
    std::optional<RunRequest> prepared;
    try {
        prepared.emplace(Prepare());
    } catch (const NoSoundCard& error) {
        if (options.junitFile.empty() && options.jsonFile.empty()) throw;
        std::cerr << "rodadev-host: " << TerminalLine(error.what()) << std::endl;
        RunFacts facts = UnstartedRunFacts(options, RunStop{RunStop::Kind::noDevice, error.what(), 1});
        facts.subject.component = session.ComponentName();
        facts.context = context;
        WriteRunReports(options, facts, false);
        return exitstatus::failed;
    }
    const RunRequest& request = *prepared;
    evidence = StartCollecting(request);
    std::vector<RunOutcome> outcomes;
    auto start = std::chrono::steady_clock::now();
    {
        // The collector sees the events for as long as the runs go on, and no longer.
        std::optional<ObserverList::Registration> collecting;
        if (evidence) collecting.emplace(session.Observers(), *evidence);
        outcomes = RunLoops(request);
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (options.loops > 1) PrintLoopSummary(outcomes, elapsed.count());
    WriteReports(request, outcomes);
    return CombinedStatus(outcomes);
}

RunRequest RunCommand::Prepare() {
    XmlObject identify;
    identify.SetTag(xmldef::id);
    identify.SetAttribute(xmldef::component, session.ComponentName());
    // Discovery's own entries would only bury the run's.
    NamedDeviceNotices notices(session.Observers(), options.device);
    display.ShowEventLog(false);
    Identification identification(session.Execute(identify.GetXmlString()));
    display.ShowEventLog(true);
    context.componentVersion = ComponentVersion();
    ExplainMissingSoundCard(identification, options.backend, notices);
    const std::string& named = options.words.at(1);
    if (!identification.FindDevice(named) && !identification.AbsenceNote().empty()) {
        try {
            identification.RequireDevice(named);
        } catch (const UsageError& error) {
            throw NoSoundCard(error.what());
        }
    }
    RunRequest request(identification, session.ComponentName(),
                       std::vector<std::string>(options.words.begin() + 1, options.words.end()), options.retries);
    const XmlObject& device = identification.RequireDevice(request.Subject().device);
    context.cardName = device.GetAttributeValue(xmldef::caption, "");
    context.cardDriver = device.GetAttributeValue(xmldef::description, "");
    WarnWhenTheSpeakerCannotSound(device);
    return request;
}

std::string RunCommand::ComponentVersion() const {
    XmlObject command;
    command.SetTag(xmldef::getDiagVersion);
    command.SetAttribute(xmldef::component, session.ComponentName());
    XmlObject version = ParseReply(session.Execute(command.GetXmlString()));
    return IsErrorReply(version) ? "" : version.GetContent();
}

// Before the operator is asked whether a tone was heard, not after a failure nobody can explain.
// The run goes on (the operator may know better), so the warning is also an event of the run
// in the result files, where a passed speaker test would otherwise hide it.
void RunCommand::WarnWhenTheSpeakerCannotSound(const XmlObject& device) {
    if (device.GetAttributeValue(xmldef::class_x, "") != "systemSpeaker") return;
    std::string why = WhySpeakerCannotSound();
    if (why.empty()) return;
    std::string warning = "warning: the speaker cannot sound: " + why;
    context.events.push_back(warning);
    std::cerr << "rodadev-host: " << TerminalText(warning) << std::endl;
}

std::vector<RunOutcome> RunCommand::RunLoops(const RunRequest& request) {
    CancelWatcher watcher([this, &request](bool byInterrupt) { Cancel(request, byInterrupt); },
                          [this, &request] {
                              SilenceSpeaker();
                              WriteInterruptedReports(request);
                          });
    CancelHooks hooks(answerer, watcher);
    for (int loop = 1; loop <= options.loops && !watcher.Requested(); ++loop) {
        RunOutcome outcome = RunOnce(request, loop);
        std::lock_guard<std::mutex> lock(doneMutex);
        done.push_back(std::move(outcome));
        if (done.back().State() == xmldef::canceled) break;
    }
    std::lock_guard<std::mutex> lock(doneMutex);
    return done;
}

// A quitting signal ends the program from the watcher's thread while the test runs: the runs
// that ended are results all the same, and the one cut off is an error of the run.
void RunCommand::WriteInterruptedReports(const RunRequest& request) {
    try {
        std::lock_guard<std::mutex> lock(doneMutex);
        int loop = static_cast<int>(done.size()) + 1;
        RunFacts facts = Facts(request, done);
        facts.stop =
            RunStop{RunStop::Kind::interrupted,
                    "interrupted during loop " + std::to_string(loop) + " (Ctrl-C twice, or a quitting signal)", loop};
        WriteRunReports(options, facts, false);
    } catch (...) {
        // The program is quitting: a file it cannot write now is one it cannot report either.
    }
}

std::unique_ptr<EvidenceCollector> RunCommand::StartCollecting(const RunRequest& request) const {
    bool evidenceAsked = !options.keepRecordingsDirectory.empty() || !options.reportFile.empty();
    bool factsAsked = !options.junitFile.empty() || !options.jsonFile.empty();
    // The host's limits judge the recordings: they must be taken.
    evidenceAsked = evidenceAsked || options.maxThdnDb || options.maxGlitches;
    if (!evidenceAsked && !factsAsked) return nullptr;
    try {
        return std::make_unique<EvidenceCollector>(request.Subject(), request.EffectiveParameters(),
                                                   options.keepRecordingsDirectory);
    } catch (const std::runtime_error&) {
        // The reports for CI do without the events' facts rather than without the run.
        if (evidenceAsked) throw;
        return nullptr;
    }
}

RunOutcome RunCommand::RunOnce(const RunRequest& request, int loop) {
    Announce(request.Subject(), loop);
    answerer.SetTries(request.Tries());
    tries.Follow(MeasurementPlan(request.Subject().test, request.EffectiveParameters()), request.Tries());
    if (evidence) evidence->BeginRun(loop);
    auto start = std::chrono::steady_clock::now();
    std::string reply = session.Execute(request.Command(loop).GetXmlString());
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    tries.Stop();
    display.FlushHeldEntry();
    console.EndProgress();
    if (options.xml) std::cout << reply << std::endl;
    RunOutcome outcome(reply, loop, elapsed.count());
    // The component evaluates the expressions the host leaves it ("MAX+10") and refuses a
    // value outside the range before its test's body runs: the operator's mistake, as any value
    // the host refuses itself, and no result of the test.
    if (outcome.RefusedAParameter())
        throw UsageError("the component refuses a parameter: " + outcome.ErrorDescription() +
                         (outcome.ErrorDetail().empty() ? "" : " (" + outcome.ErrorDetail() + ")"));
    outcome.SetDetailLines(
        ReadableDetail(outcome.ErrorDetail(), MeasurementPlan(request.Subject().test, request.EffectiveParameters())));
    if (evidence) {
        evidence->EndRun();
        outcome.SetKeptRecordings(evidence->KeptPaths(loop));
        for (const std::string& problem : evidence->Problems(loop)) console.Line("warning: " + problem);
        std::vector<RunJournal> journals = evidence->JournalsNow();
        for (const RunJournal& journal : journals)
            if (journal.Loop() == loop) outcome.FailHostLimits(BrokenHostLimits(options, journal));
    }
    PrintSummary(outcome);
    return outcome;
}

void RunCommand::Cancel(const RunRequest& request, bool byInterrupt) {
    const RunSubject& subject = request.Subject();
    console.KeepProgressAbove();
    // Only an operator who pressed Ctrl-C is about to press it again.
    console.Line("canceling " + subject.test + " on " + subject.device +
                 (byInterrupt ? " (Ctrl-C again quits at once)" : ""));
    XmlObject reply = ParseReply(session.Execute(request.CancelCommand()));
    if (IsErrorReply(reply) || reply.FindFirstMatch(xmldef::error, ""))
        console.Line("rodadev-host: the component refused to cancel: " + reply.GetXmlString());
}

void RunCommand::Announce(const RunSubject& subject, int loop) const {
    std::string line =
        "running " + Named(subject.test, subject.testCaption) + " on " + Named(subject.device, subject.deviceCaption);
    if (options.loops > 1) line += ", loop " + std::to_string(loop) + " of " + std::to_string(options.loops);
    console.Line(line);
}

void RunCommand::PrintSummary(const RunOutcome& outcome) const {
    console.Line("result: " + outcome.State() + "  (test time " + outcome.TestTime() + ", " +
                 SecondsText(outcome.Seconds()) + " s)");
    if (!outcome.Output().empty()) console.Line("output: " + outcome.Output());
    if (!outcome.HasError()) return;
    console.Line("error: " + outcome.ErrorDescription());
    const std::vector<std::string>& detail = outcome.DetailLines();
    // Later lines are indented by eight blanks, the width of "detail: ", so that the text lines
    // up.
    for (std::size_t i = 0; i < detail.size(); ++i) console.Line((i == 0 ? "detail: " : "        ") + detail[i]);
}

void RunCommand::PrintLoopSummary(const std::vector<RunOutcome>& outcomes, double seconds) const {
    int passed = 0, failed = 0, undecided = 0;
    for (const RunOutcome& outcome : outcomes) {
        passed += outcome.Passed();
        failed += outcome.Failed();
        undecided += outcome.Undecided();
    }
    // Two outcomes out of five requested loops read "2 of 5 runs"; a complete series reads "5
    // runs".
    std::string runs = std::to_string(outcomes.size());
    // A Ctrl-C or a canceled run ends the loops early.
    if (outcomes.size() != static_cast<std::size_t>(options.loops)) runs += " of " + std::to_string(options.loops);
    console.Line("summary: " + runs + " runs: " + std::to_string(passed) + " passed, " + std::to_string(failed) +
                 " failed, " + std::to_string(undecided) + " canceled or blocked  (total time " + SecondsText(seconds) +
                 " s)");
}

RunFacts RunCommand::Facts(const RunRequest& request, const std::vector<RunOutcome>& outcomes) const {
    return RunFacts{request.Subject(),
                    outcomes,
                    request.Assignments(),
                    request.EffectiveParameters(),
                    request.UnsentParameters(),
                    evidence ? evidence->JournalsNow() : std::vector<RunJournal>(),
                    context};
}

void RunCommand::WriteReports(const RunRequest& request, const std::vector<RunOutcome>& outcomes) const {
    WriteRunReports(options, Facts(request, outcomes), evidence != nullptr);
}

int RunCommand::CombinedStatus(const std::vector<RunOutcome>& outcomes) {
    // No run at all: Ctrl-C came before the first one started.
    if (outcomes.empty()) return exitstatus::canceled;
    int status = exitstatus::passed;
    // The highest status wins, so one failed loop decides the result of a series that otherwise
    // passed. This relies on the status values growing with severity, with passed the lowest.
    for (const RunOutcome& outcome : outcomes) status = std::max(status, outcome.ExitStatus());
    return status;
}
