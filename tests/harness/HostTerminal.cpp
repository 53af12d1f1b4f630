#include "tests/harness/HostTerminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}
}  // namespace

namespace {
HostInvocation OfTheBuiltHost(const std::vector<std::string>& arguments) {
    HostInvocation invocation;
    invocation.arguments = arguments;
    return invocation;
}
}  // namespace

HostTerminal::HostTerminal(const std::vector<std::string>& arguments) : HostTerminal(OfTheBuiltHost(arguments)) {}

HostTerminal::HostTerminal(const HostInvocation& invocation) {
    std::vector<std::string> argv = {invocation.program.empty() ? HostProgramPath() : invocation.program};
    if (invocation.program.empty()) media = OwnMediaFor(invocation.arguments, argv);
    argv.insert(argv.end(), invocation.arguments.begin(), invocation.arguments.end());
    std::vector<std::string> environment = ChildEnvironment(invocation.unset, invocation.set);
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    std::vector<char*> variables;
    for (std::string& variable : environment) variables.push_back(variable.data());
    variables.push_back(nullptr);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        // As a shell starts a job at a terminal: a test run in the background (a shell without
        // job control ignores SIGINT and SIGQUIT there) must not hand its host a Ctrl-C ignored.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        if (!invocation.directory.empty() && chdir(invocation.directory.c_str()) != 0) _exit(127);
        execve(pointers[0], pointers.data(), variables.data());
        _exit(127);
    }
}

HostTerminal::~HostTerminal() {
    if (child > 0 && !ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (master >= 0) close(master);
}

bool HostTerminal::WaitFor(const std::string& text, std::chrono::milliseconds limit) {
    Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        std::string::size_type at = output.find(text, consumed);
        if (at != std::string::npos) {
            consumed = at + text.size();
            return true;
        }
        if (Left(deadline).count() <= 0 || !ReadSome(Left(deadline))) return false;
    }
}

void HostTerminal::Type(const std::string& keys) {
    ssize_t written = write(master, keys.data(), keys.size());
    (void)written;
}

namespace {
// Whether SIGINT waits in the process's shared pending set (where a terminal's signal goes).
bool InterruptPending(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}
}  // namespace

bool HostTerminal::CtrlCTaken(std::chrono::milliseconds limit) {
    Clock::time_point deadline = Clock::now() + limit;
    Type("\x03");
    // The terminal echoes the key once it has sent the signal.
    if (!WaitFor("^C", limit)) return false;
    while (InterruptPending(child)) {
        if (Left(deadline).count() <= 0) return false;
        usleep(100);
    }
    return true;
}

bool HostTerminal::EndedBeforeSecondCtrlC() const {
    const std::string::size_type lastResult = output.rfind("result: ");
    if (lastResult == std::string::npos) return false;
    const std::string beforeResult = output.substr(0, lastResult);
    return beforeResult.find("^C") == beforeResult.rfind("^C");
}

void HostTerminal::Signal(int number) {
    if (child > 0 && !ended) kill(child, number);
}

bool HostTerminal::ReadFor(std::chrono::milliseconds length) {
    Clock::time_point deadline = Clock::now() + length;
    while (Left(deadline).count() > 0)
        if (!ReadSome(Left(deadline))) return Left(deadline).count() <= 0;
    return true;
}

// Reads in short slices while looking for the end, rather than until the terminal closes: a
// process the host left behind may hold it open.
int HostTerminal::Finish(std::chrono::milliseconds limit) {
    constexpr std::chrono::milliseconds slice{5};
    Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            // What it wrote before it ended is still in the terminal.
            while (ReadSome(std::chrono::milliseconds(0))) {}
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Left(deadline).count() <= 0) return -1;
        if (!ReadSome(std::min(slice, Left(deadline)))) usleep(2000);
    }
}

bool HostTerminal::ReadSome(std::chrono::milliseconds limit) {
    if (master < 0 || child <= 0) return false;
    pollfd waiting{master, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(limit.count())) <= 0) return false;
    char chunk[4096];
    // The terminal reports EIO once the host and its children have closed it.
    ssize_t count = read(master, chunk, sizeof chunk);
    if (count <= 0) return false;
    output.append(chunk, static_cast<std::size_t>(count));
    return true;
}
