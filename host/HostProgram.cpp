#include "host/HostProgram.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#include "common/TemporaryRoot.h"
#include "common/xmldef.h"
#include "host/BenchPlugin.h"
#include "host/EventDisplay.h"
#include "host/EventRouter.h"
#include "host/ExitStatus.h"
#include "host/HostCommands.h"
#include "host/HostPaths.h"
#include "host/HostSession.h"
#include "host/MediaWorkspace.h"
#include "host/OperatorConsole.h"
#include "host/PromptAnswerer.h"
#include "host/TerminalText.h"
#include "host/TryFollower.h"
#include "host/UsageError.h"
#include "host/RunReports.h"
#include "host/WorkingDirectoryLock.h"

namespace {

void ReportError(const std::string& message) { std::cerr << "rodadev-host: " << TerminalLine(message) << std::endl; }

// Commands whose standard output is the component's raw reply, kept clean for scripts.
bool RawOutput(const HostOptions& options) { return options.xml || options.words.at(0) == "send"; }

// The commands that run tests, and so may record into the working directory.
bool RunsTests(const HostOptions& options) {
    const std::string& command = options.words.at(0);
    // "send" counts as well, since the XML it passes on may itself start a test.
    return command == "run" || command == "diagnose" || command == "send";
}

// The listing commands and "version" leave the log out, so that its lines do not mix with their
// answer.
bool ShowsEventLog(const HostOptions& options) { return RunsTests(options); }

// Warns of the component's event-log entry that says the --persist file is kept unread.
class KeptFileWarning : public EventObserver {
public:
    explicit KeptFileWarning(const HostSession& session) : session(session) {}
    void Seen(const XmlObject& event, const std::string& /*reply*/) override {
        if (event.GetTag() != xmldef::diagEvent) return;
        std::string warning = session.KeptFileWarning(event);
        if (!warning.empty()) ReportError("warning: " + warning);
    }

private:
    const HostSession& session;
};

}  // namespace

HostProgram::HostProgram(const HostOptions& options) : options(options) {}

int HostProgram::Run() {
    UseSafeTemporaryRoot();
    std::unique_ptr<Bench> bench;
    int status = Guarded([&] {
        std::unique_ptr<MediaWorkspace> workspace = EnterMediaDirectory();
        std::unique_ptr<WorkingDirectoryLock> hold;
        if (RunsTests(options)) hold = HoldWorkingDirectory();
        bench = StartBench();
        return WithComponent(bench.get());
    });
    if (!bench || options.benchLog.empty()) return status;
    int logStatus = Guarded([&] {
        bench->WriteLog(options.benchLog);
        return exitstatus::passed;
    });
    return status == exitstatus::passed ? logStatus : status;
}

// A run refused because another host runs tests here is still a result for CI: an error.
std::unique_ptr<WorkingDirectoryLock> HostProgram::HoldWorkingDirectory() const {
    try {
        return std::make_unique<WorkingDirectoryLock>();
    } catch (const WorkingDirectoryLock::Taken& error) {
        if (options.words.at(0) == "run") {
            try {
                WriteRunReports(options, UnstartedRunFacts(options, RunStop{RunStop::Kind::refused, error.what(), 1}),
                                false);
            } catch (const std::exception& failure) {
                ReportError(failure.what());
            }
        }
        throw;
    }
}

void HostProgram::UseSafeTemporaryRoot() {
    temporaryroot::Choice root = temporaryroot::Choose();
    if (!root.refused.empty()) ReportError("warning: " + root.refused);
    // The bench's umockdev bed and the component's players take theirs from TMPDIR too, after
    // the host has left the directory a relative one was meant from.
    ::setenv("TMPDIR", root.path.c_str(), 1);
}

std::unique_ptr<MediaWorkspace> HostProgram::EnterMediaDirectory() const {
    std::string directory = options.mediaDirectory.empty() ? DefaultMediaDirectory() : options.mediaDirectory;
    if (directory.empty()) return nullptr;
    if (IsInstalledMediaDirectory(directory)) {
        auto workspace = std::make_unique<MediaWorkspace>(directory);
        workspace->Enter();
        return workspace;
    }
    if (chdir(directory.c_str()) != 0)
        throw std::runtime_error("cannot change to the media directory " + directory + ": " + std::strerror(errno));
    return nullptr;
}

std::unique_ptr<Bench> HostProgram::StartBench() const {
    if (!options.simulate) return nullptr;
    BenchSettings settings;
    settings.driverName = options.benchDriver;
    settings.faults = options.benchFaults;
    // A machine of today has no OSS mixer but an ALSA card; --backend alsa simulates one.
    settings.alsa = options.backend == "alsa";
    settings.playerGap = options.benchPlayerGap;
    settings.layoutFile = options.benchLayout;
    settings.keepsLog = !options.benchLog.empty();
    try {
        return StartBenchPlugin(settings);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("cannot set up the simulated bench: ") + error.what());
    }
}

int HostProgram::WithComponent(Bench* bench) {
    bool raw = RawOutput(options);
    OperatorConsole console(raw ? std::cerr : std::cout, raw ? STDERR_FILENO : STDOUT_FILENO);
    PromptAnswerer answerer(console, options.answers);
    TryFollower tries;
    EventDisplay display(console, tries);
    display.ShowEventLog(ShowsEventLog(options));
    display.ShowRawEvents(options.verbose);
    EventRouter router(display, answerer);
    HostSession session(options, router);
    // The station's operator cables it for each run and acts on the prompts' requests, until the
    // component has gone: the bench outlives the session and its observers.
    if (bench) session.Observers().Add(*bench);
    if (!session.PersistWarning().empty()) ReportError("warning: " + session.PersistWarning());
    // The component tells of the kept file with its first command, not as it goes.
    KeptFileWarning keptFileWarning(session);
    ObserverList::Registration warned(session.Observers(), keptFileWarning);
    return HostCommands(options, session, console, display, tries, answerer).Dispatch();
}

int HostProgram::Guarded(const std::function<int()>& body) {
    // The first handler that fits is used, so the general one stays last: a usage error ends with
    // 64, a working directory already taken with 2, another std::exception with 1.
    try {
        return body();
    } catch (const UsageError& error) {
        ReportError(error.what());
        return exitstatus::usage;
    } catch (const WorkingDirectoryLock::Taken& error) {
        ReportError(error.what());
        return exitstatus::canceled;
    } catch (const std::exception& error) {
        ReportError(error.what());
        return exitstatus::failed;
    }
}
