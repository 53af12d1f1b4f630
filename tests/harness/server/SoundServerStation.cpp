#include "tests/harness/server/SoundServerStation.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/ShellWord.h"

namespace {

using Clock = std::chrono::steady_clock;

// The script bounds its own start and stop; this bounds the wait for a killed server to be gone.
constexpr std::chrono::milliseconds killWait{2000};

std::string ScriptPath() { return SourceDirectory() + "/scripts/sound-server-station.sh"; }

// Runs a shell command line, its output and errors together; the exit status or -1.
int RunShell(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, count);
    const int status = pclose(pipe);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The environment the tests run the script in, without the bench's preload: the server and its
// tools are the machine's own, not umockdev's.
// PulseAudio is unpacked into the build, once, by the first station that needs it.
std::string ScriptCommand(const std::string& arguments) {
    return "env -u LD_PRELOAD " + ShellWord("PULSEAUDIO_ROOT=" + BinaryDirectory() + "/pulseaudio") + " " +
           ShellWord(ScriptPath()) + " " + arguments;
}

struct ProcessStatus {
    pid_t pid = 0;
    char state = 0;
    pid_t group = 0;
};

// Every process /proc lists, with its state and process group.
std::vector<ProcessStatus> Processes() {
    namespace fs = std::filesystem;
    std::vector<ProcessStatus> processes;
    std::error_code unreadable;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", unreadable)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat)) continue;
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        ProcessStatus process;
        process.pid = std::stoi(name);
        pid_t parent = 0;
        if (fields >> process.state >> parent >> process.group) processes.push_back(process);
    }
    return processes;
}

bool GroupHasLiveMembers(pid_t group) {
    for (const ProcessStatus& process : Processes())
        if (process.group == group && process.state != 'Z') return true;
    return false;
}

bool EnvironmentHas(pid_t pid, const std::string& variable) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string each; std::getline(file, each, '\0');)
        if (each == variable) return true;
    return false;
}

void WaitForGroupEnd(pid_t group, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (GroupHasLiveMembers(group) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

const char* ServerFaultName(ServerFault fault) {
    switch (fault) {
        case ServerFault::None: return "healthy";
        case ServerFault::DeadLeft: return "dead-left";
        case ServerFault::DeadRight: return "dead-right";
        case ServerFault::MutedLoop: return "muted-loop";
        case ServerFault::TrebleLoss: return "treble-loss";
        case ServerFault::Distortion: return "distortion";
        case ServerFault::Hum: return "hum";
        case ServerFault::NoServer: return "no-server";
    }
    return "unknown";
}

const char* ServerStackName(ServerStack stack) {
    switch (stack) {
        case ServerStack::PipeWire: return "pipewire";
        case ServerStack::PulseAudio: return "pulseaudio";
        case ServerStack::Jack: return "jack";
    }
    return "unknown";
}

namespace {

// Each line of a list the script prints is a name and what it is; an option the script takes
// beside the faults says "(not a fault)".
std::vector<std::string> ScriptList(const std::string& what) {
    std::string output;
    if (RunShell(ScriptCommand(what), output) != 0)
        throw std::runtime_error("the sound-server station lists no " + what + ": " + output);
    std::vector<std::string> names;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && line.find("(not a fault)") == std::string::npos) names.push_back(name);
    }
    return names;
}

}  // namespace

std::vector<std::string> SoundServerStation::Faults() { return ScriptList("faults"); }

std::vector<std::string> SoundServerStation::Stacks() { return ScriptList("stacks"); }

SoundServerStation::SoundServerStation(const Options& options) { Start(options); }

SoundServerStation::SoundServerStation(ServerFault fault, ServerStack stack)
    : SoundServerStation(Options{fault, true, stack}) {}

SoundServerStation::~SoundServerStation() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    stopping.notify_all();
    if (delayed.joinable()) delayed.join();
    // A stopped process takes no SIGTERM: the script's stop would only end it the hard way.
    if (frozen) ThawServer();
    Stop();
}

void SoundServerStation::Start(const Options& options) {
    std::string arguments = std::string("start --stack ") + ServerStackName(options.stack);
    if (options.stack == ServerStack::Jack) arguments += " --period " + std::to_string(options.period);
    if (options.fault != ServerFault::None) arguments += std::string(" ") + ServerFaultName(options.fault);
    if (!options.hiss) arguments += " silent";
    const Clock::time_point started = Clock::now();
    std::string output;
    const int status = RunShell(ScriptCommand(arguments), output);
    startTime = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    if (status != 0) throw std::runtime_error("the sound-server station did not start: " + output);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("export ", 0) != 0) continue;
        environment.push_back(line.substr(7));
        if (line.rfind("export SOUND_SERVER_STATION=", 0) == 0) directory = line.substr(line.find('=') + 1);
    }
    if (directory.empty()) throw std::runtime_error("the sound-server station named no directory: " + output);
    std::ifstream pidFile(directory + "/pid");
    pidFile >> group;
    if (group > 0) groups.push_back(group);
    std::ifstream groupsFile(directory + "/groups");
    for (pid_t other; groupsFile >> other;) groups.push_back(other);
}

// The script ends the station's process group (SIGTERM, then SIGKILL, each waited for) and
// removes its directory, for a person and for the tests alike.
void SoundServerStation::Stop() {
    if (directory.empty()) return;
    std::string output;
    if (RunShell(ScriptCommand("stop " + ShellWord(directory)), output) == 0) return;
    std::fprintf(stderr, "the sound-server station did not stop: %s", output.c_str());
    // Gone, the directory lets server_leaves_nothing_running name whatever outlived the stop.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

bool SoundServerStation::Running() const {
    for (pid_t each : groups)
        if (GroupHasLiveMembers(each)) return true;
    return false;
}

std::vector<pid_t> SoundServerStation::ProcessesWithItsEnvironment() const {
    std::vector<pid_t> found;
    for (const ProcessStatus& process : Processes())
        if (process.state != 'Z' && EnvironmentHas(process.pid, "SOUND_SERVER_STATION=" + directory))
            found.push_back(process.pid);
    return found;
}

bool SoundServerStation::GroupRuns(pid_t group) { return group > 0 && GroupHasLiveMembers(group); }

void SoundServerStation::KillServer() {
    if (group <= 0) return;
    std::string output;
    RunShell(ScriptCommand("kill " + ShellWord(directory)), output);
    for (pid_t each : groups) WaitForGroupEnd(each, killWait);
}

void SoundServerStation::KillServerAfter(std::chrono::milliseconds delay) {
    After(delay, &SoundServerStation::KillServer);
}

// Only the group the script started and named in its pid file is signalled.
void SoundServerStation::Signal(int signalNumber) {
    if (group > 0 && GroupHasLiveMembers(group)) kill(-group, signalNumber);
}

void SoundServerStation::FreezeServer() {
    frozen = true;
    Signal(SIGSTOP);
}

void SoundServerStation::FreezeServerAfter(std::chrono::milliseconds delay) {
    After(delay, &SoundServerStation::FreezeServer);
}

void SoundServerStation::ThawServer() {
    Signal(SIGCONT);
    frozen = false;
}

void SoundServerStation::After(std::chrono::milliseconds delay, void (SoundServerStation::*action)()) {
    if (delayed.joinable()) return;
    delayed = std::thread([this, delay, action] {
        std::unique_lock<std::mutex> lock(mutex);
        if (stopping.wait_for(lock, delay, [this] { return ending; })) return;
        lock.unlock();
        (this->*action)();
    });
}

int SoundServerStation::RunClient(const std::string& command, std::string& output) const {
    std::string line = "env -u LD_PRELOAD";
    for (const std::string& variable : environment) line += " " + ShellWord(variable);
    return RunShell(line + " /bin/sh -c " + ShellWord(command), output);
}
