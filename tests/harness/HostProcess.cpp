/*
 * Spawns a program with its three standard streams on pipes and gathers what it writes, how it
 * ended and what it used. RunHost prepares arguments and environment, starts the child and hands
 * the pipe ends to Collect, whose poll loop also sends the one SIGINT and watches the time limit.
 * The child is reaped after Collect returns, killed first if time ran out. Lines and HasLineWith
 * then search the captured text.
 */
#include "tests/harness/HostProcess.h"

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/harness/PrivateMedia.h"
#include "simulator/machine/BenchPaths.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool Has(const std::vector<std::string>& arguments, const std::string& option) {
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

// The result points into `texts` and ends with the null that exec expects, so the strings must
// stay alive and unchanged while it is used.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// No SIGINT to send.
constexpr Clock::time_point never = Clock::time_point::max();

// Sends the child its SIGINT once its time has come; the time of the next one, or `deadline`.
Clock::time_point Interrupt(pid_t child, Clock::time_point& interruptAt, Clock::time_point deadline) {
    if (interruptAt == never) return deadline;
    if (Clock::now() < interruptAt) return std::min(deadline, interruptAt);
    kill(child, SIGINT);
    interruptAt = never;
    return deadline;
}

// Reads both outputs and feeds the input until the child closes its outputs or time is up.
bool Collect(int outFd, int errFd, int inFd, const std::string& input, HostRun& run, Clock::time_point deadline,
             pid_t child, Clock::time_point interruptAt) {
    std::size_t fed = 0;
    // With nothing to send, closing at once gives the child its end of input.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    // poll skips entries with a negative descriptor, so setting fd to -1 retires a stream.
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    // Only the outputs keep the loop going; input the child never read does not.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // The wait is cut at the SIGINT's time. With a limit of 20000 ms and an interrupt after
        // 500 ms, poll sleeps at most 500 ms, the next pass sends the signal, and later waits run
        // to the deadline.
        const Clock::time_point wake = Interrupt(child, interruptAt, deadline);
        int left =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0) return false;
        int until =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count());
        // A negative timeout would make poll wait without end, hence the floor of 0 when the
        // moment has just passed.
        if (poll(fds, 3, std::max(until, 0)) < 0) {
            // A signal of the test's own process is no reason to stop reading the child.
            if (errno == EINTR) continue;
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and the
            // read that follows then returns 0 and retires the stream.
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char chunk[4096];
            ssize_t count = read(fds[i].fd, chunk, sizeof chunk);
            if (count > 0) {
                (i == 0 ? run.out : run.err).append(chunk, static_cast<std::size_t>(count));
                continue;
            }
            close(fds[i].fd);
            fds[i].fd = -1;
        }
        if (fds[2].fd >= 0 && fds[2].revents) {
            ssize_t count = write(fds[2].fd, input.data() + fed, input.size() - fed);
            fed += count > 0 ? static_cast<std::size_t>(count) : 0;
            // Closing after the last byte is what signals end of input; after a failed write no
            // more is sent.
            if (count < 0 || fed == input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0) close(fds[2].fd);
    return true;
}

// Adds user and system time: 1 s 250000 us and 0 s 50000 us give 1300000 us.
std::chrono::microseconds ProcessorTime(const rusage& usage) {
    auto time = [](const timeval& value) {
        return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
    };
    return time(usage.ru_utime) + time(usage.ru_stime);
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& unset, const std::vector<std::string>& set) {
    std::vector<std::string> replaced = unset;
    // Keeps the name before the equals sign, so "LANG=C" replaces an inherited LANG.
    for (const std::string& variable : set) replaced.push_back(variable.substr(0, variable.find('=')));
    std::vector<std::string> variables;
    for (char** each = environ; *each; ++each) {
        std::string variable = *each;
        bool dropped = false;
        // The equals sign belongs to the comparison, so that "PATH" does not also remove
        // "PATHEXT=...".
        for (const std::string& name : replaced) dropped = dropped || variable.rfind(name + "=", 0) == 0;
        if (!dropped) variables.push_back(variable);
    }
    variables.insert(variables.end(), set.begin(), set.end());
    return variables;
}

std::string HostProgramPath() { return BinaryDirectory() + "/rodadev-host"; }

std::unique_ptr<PrivateMedia> OwnMediaFor(const std::vector<std::string>& arguments, std::vector<std::string>& argv) {
    if (Has(arguments, "--media")) return nullptr;
    auto media = std::make_unique<PrivateMedia>();
    // argv already holds the program, so the option lands right after it and before the caller's
    // arguments.
    argv.insert(argv.end(), {"--media", media->Path()});
    return media;
}

HostRun RunHost(const std::vector<std::string>& arguments) {
    HostInvocation invocation;
    invocation.arguments = arguments;
    return RunHost(invocation);
}

HostRun RunHost(const HostInvocation& invocation) {
    std::vector<std::string> argv = {invocation.program.empty() ? HostProgramPath() : invocation.program};
    // Held here until the function returns, so the media directory object outlives the child that
    // uses it.
    std::unique_ptr<PrivateMedia> media;
    if (invocation.program.empty()) media = OwnMediaFor(invocation.arguments, argv);
    argv.insert(argv.end(), invocation.arguments.begin(), invocation.arguments.end());
    std::vector<std::string> environment = ChildEnvironment(invocation.unset, invocation.set);
    int out[2], err[2], in[2];
    HostRun run;
    // Close-on-exec leaves the child only the copies made by dup2. If it inherited in[1], it would
    // hold its own input open and never see the end of it.
    if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || pipe2(in, O_CLOEXEC)) {
        run.err = std::string("cannot make the host's pipes: ") + std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The change of directory happens before the program is executed, so a relative program path
    // is resolved from the new directory.
    if (!invocation.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, invocation.directory.c_str());
    pid_t child = 0;
    int spawned =
        posix_spawn(&child, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held out[1] or err[1], reading would never reach end of file and each run
    // would last until its limit.
    for (int end : {in[0], out[1], err[1]}) close(end);
    if (spawned != 0) {
        for (int end : {in[1], out[0], err[0]}) close(end);
        // posix_spawn returns the error number itself, so errno is not consulted.
        run.err = std::string("cannot start the host: ") + std::strerror(spawned);
        return run;
    }
    const Clock::time_point started = Clock::now();
    const Clock::time_point interruptAt =
        invocation.interruptAfter.count() > 0 ? started + invocation.interruptAfter : never;
    run.timedOut =
        !Collect(out[0], err[0], in[1], invocation.input, run, started + invocation.limit, child, interruptAt);
    if (run.timedOut) kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    // Reaps the child, killed or not, and is the source of both status and usage; if it fails, cpu
    // and peakResidentKib keep their defaults.
    if (wait4(child, &status, 0, &usage) == child) {
        run.cpu = ProcessorTime(usage);
        run.peakResidentKib = usage.ru_maxrss;
    }
    run.status = !run.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Said where a failed check prints it: a crash is then told from a hang or a failed start.
    if (!run.timedOut && WIFSIGNALED(status))
        run.err += std::string("\n[test] the host was ended by ") + strsignal(WTERMSIG(status)) + "\n";
    return run;
}

// "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", and an empty text no line at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool HasLineWith(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& line : Lines(text)) {
        std::string::size_type at = 0;
        bool all = true;
        for (const std::string& part : parts) {
            // Each search starts behind the previous match, so parts cannot overlap: "ab" followed
            // by "b" is not found in the line "ab".
            at = line.find(part, at);
            if (at == std::string::npos) {
                all = false;
                break;
            }
            at += part.size();
        }
        if (all) return true;
    }
    return false;
}
