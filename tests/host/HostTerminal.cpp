/*
 * Runs rodadev-host on a pseudo-terminal of 24 rows by 80 columns, so that a test can type to it
 * and read what it shows. ReadSome appends the terminal's output to a buffer; WaitFor searches
 * that buffer and reads more until its deadline, and Finish drains the rest before it reaps the
 * child. Once reaped, the child is marked as ended, so that neither Signal nor the destructor
 * sends a signal to a process id the system may have given away again.
 */
#include "tests/host/HostTerminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/harness/HostProcess.h"

namespace {
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}
}  // namespace

HostTerminal::HostTerminal(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {HostProgramPath()};
    media = OwnMediaFor(arguments, argv);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // The pointers lead into argv's own strings, so argv must not change between here and execv.
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        execv(pointers[0], pointers.data());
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
            // The next search starts behind this match, so successive waits must name texts in the
            // order they appear.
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

void HostTerminal::Signal(int number) {
    if (child > 0 && !ended) kill(child, number);
}

int HostTerminal::Finish(std::chrono::milliseconds limit) {
    Clock::time_point deadline = Clock::now() + limit;
    // Output is drained first, because a child blocked on a full terminal would never exit.
    while (Left(deadline).count() > 0 && ReadSome(Left(deadline))) {
    }
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            // As a shell reports it: death by SIGINT (2) gives 130.
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Left(deadline).count() <= 0) return -1;
        usleep(10000);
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
