#include "simulator/machine/FakePlayer.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "common/StringUtils.h"

namespace {

// The ASCII unit separator cannot be typed into a file name by accident, unlike blanks or '|'.
const char argumentEnd = '\037';
constexpr std::chrono::milliseconds startPoll{2};

std::vector<std::string> SplitArguments(const std::string& line) {
    std::vector<std::string> arguments;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = line.find(argumentEnd, start)) != std::string::npos; start = end + 1)
        arguments.push_back(line.substr(start, end - start));
    return arguments;
}

// The process state letter from /proc ('Z' for an ended child nobody reaped); 0 when the pid
// is gone or belongs to a program other than this player's script.
char PlayerState(pid_t pid, const std::string& script) {
    std::ifstream commandLine(strprintf("/proc/%d/cmdline", static_cast<int>(pid)), std::ios::binary);
    std::string words((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
    std::ifstream stat(strprintf("/proc/%d/stat", static_cast<int>(pid)));
    std::string line;
    if (!std::getline(stat, line)) return 0;
    std::string::size_type nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) return 0;
    char state = line[nameEnd + 2];
    // A zombie has no command line left; a live pid reused by another program is not ours.
    if (state != 'Z' && words.find(script) == std::string::npos) return 0;
    return state;
}

}  // namespace

FakePlayer::FakePlayer() : FakePlayer(Options()) {}

FakePlayer::FakePlayer(const Options& options)
    : logPath(directory.Path() + "/runs.log"), startLogPath(directory.Path() + "/started.log") {
    if (const char* path = std::getenv("PATH")) previousPath = path;
    std::string binDirectory = directory.Path() + "/bin";
    ::mkdir(binDirectory.c_str(), 0755);
    if (options.installed) InstallScript(options);
    std::string searchPath = binDirectory;
    if (options.installed && previousPath) searchPath += ":" + *previousPath;
    ::setenv("PATH", searchPath.c_str(), 1);
}

FakePlayer::~FakePlayer() {
    // A test that failed may have left a player running; the bench leaves no process behind
    // (one would also hold the test's output open and keep its runner waiting).
    for (pid_t pid : LeftoverPids()) ::kill(pid, SIGKILL);
    if (previousPath)
        ::setenv("PATH", previousPath->c_str(), 1);
    else
        ::unsetenv("PATH");
}

std::vector<std::vector<std::string>> FakePlayer::Runs() const {
    std::vector<std::vector<std::string>> runs;
    std::ifstream log(logPath, std::ios::binary);
    for (std::string line; std::getline(log, line);) runs.push_back(SplitArguments(line));
    return runs;
}

std::vector<FakePlayer::StartedRun> FakePlayer::StartedRuns() const {
    std::vector<StartedRun> runs;
    std::ifstream log(startLogPath, std::ios::binary);
    for (std::string line; std::getline(log, line);) {
        std::vector<std::string> fields = SplitArguments(line);
        // A line still being written has fewer fields than pid and directory.
        if (fields.size() < 2) continue;
        StartedRun run;
        run.pid = static_cast<pid_t>(std::atoi(fields[0].c_str()));
        run.workingDirectory = fields[1];
        run.arguments.assign(fields.begin() + 2, fields.end());
        runs.push_back(run);
    }
    return runs;
}

std::vector<std::vector<std::string>> FakePlayer::StartedArguments() const {
    std::vector<std::vector<std::string>> arguments;
    for (const StartedRun& run : StartedRuns()) arguments.push_back(run.arguments);
    return arguments;
}

bool FakePlayer::WaitForStarts(std::size_t count, std::chrono::milliseconds bound) const {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (StartedRuns().size() < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(startPoll);
    }
    return true;
}

std::vector<pid_t> FakePlayer::LeftoverPids() const {
    std::string script = directory.Path() + "/bin/play";
    std::vector<pid_t> leftovers;
    for (const StartedRun& run : StartedRuns())
        if (PlayerState(run.pid, script) != 0) leftovers.push_back(run.pid);
    return leftovers;
}

void FakePlayer::InstallScript(const Options& options) const {
    std::string script = directory.Path() + "/bin/play";
    // The pause runs in the background so that a SIGTERM ends the player at once, taking the
    // pause with it instead of leaving an orphaned sleep behind. It begins before the start is
    // logged: a stop sent as soon as the start shows must find the pause's pid to end it (a busy
    // machine once left a 30 s sleep holding the test's output open). Nor does the pause hold
    // the player's output: one that a SIGKILL orphans keeps no pipe of the test open.
    const std::string begin = options.untilKilled   ? "sleep 1 <&- >&- 2>&- & pause=$!\n"
                              : options.seconds > 0 ? strprintf("sleep %.3f <&- >&- 2>&- & pause=$!\n", options.seconds)
                                                    : "";
    const std::string pause = options.untilKilled   ? "while :; do wait $pause; sleep 1 <&- >&- 2>&- & pause=$!; done\n"
                              : options.seconds > 0 ? "wait $pause\n"
                                                    : "";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "pause=\n"
                          << (options.ignoresStop
                                  ? "trap '' TERM INT HUP\n"
                                  : "trap '[ -n \"$pause\" ] && kill $pause 2>/dev/null; exit 143' TERM INT\n")
                          << begin << "line=$(printf '%s\\037' \"$$\" \"$(pwd -P)\" \"$@\")\n"
                          << "printf '%s\\n' \"$line\" >> '" << startLogPath << "'\n"
                          << pause << "{\n"
                          << "  for argument in \"$@\"; do printf '%s\\037' \"$argument\"; done\n"
                          << "  printf '\\n'\n"
                          << "} >> '" << logPath << "'\n"
                          << "exit " << options.exitStatus << "\n";
    ::chmod(script.c_str(), 0755);
}
