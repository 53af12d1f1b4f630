#include "audio/hardware/PlayerProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/hardware/FileDescriptor.h"

namespace {

const char playerProgram[] = "play";
// A player signalled in its first moments may not yet have set up its own handling of the
// signal (and the terminal and audio device it takes over); every recording lasts far longer,
// so only the paths that end at once (no recorder, a refused device) wait for this.
constexpr std::chrono::milliseconds startAllowance{100};
// A player asked to stop gets this long to end before it is killed.
constexpr std::chrono::milliseconds stopGrace{300};
constexpr std::chrono::milliseconds exitPoll{2};

// The child's status if it has ended (reaped then); false while it runs. A child that cannot
// be waited for (gone already, or reaped by a SIGCHLD set to SIG_IGN) counts as ended.
bool Reaped(pid_t child) {
    int status = 0;
    for (;;) {
        pid_t result = ::waitpid(child, &status, WNOHANG);
        if (result < 0 && errno == EINTR) continue;
        return result != 0;
    }
}

// In the child between fork and exec: only async-signal-safe calls. The host's own signal
// handlers must not run in the player (a Ctrl-C would cancel the test twice), and the player
// must die with the thread that started it: a host killed outright (SIGKILL, a crash) never
// gets to stop it. The kernel's parent is that thread, not the process; the component starts
// and stops each player within one command on one thread, so this never cuts one short.
[[noreturn]] void BecomePlayer(char* const arguments[], pid_t parent, const sigset_t& callerMask, int reportFd) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            ::sigaction(number, &byDefault, nullptr);
    }
    ::pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    // The parent may already have gone before the death signal was armed.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    ::execvp(arguments[0], arguments);
    int error = errno;
    ssize_t ignored = ::write(reportFd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

}  // namespace

PlayerProcess::~PlayerProcess() { Stop(); }

bool PlayerProcess::Start(const std::string& file) {
    Stop();
    // exec takes non-const strings; these copies live until the child has started.
    std::vector<char> program(playerProgram, playerProgram + sizeof playerProgram);
    std::vector<char> argument(file.c_str(), file.c_str() + file.size() + 1);
    char* const arguments[] = {program.data(), argument.data(), nullptr};
    pid_t spawned = Spawn(arguments);
    if (spawned <= 0) return false;
    child = spawned;
    started = std::chrono::steady_clock::now();
    return true;
}

pid_t PlayerProcess::Spawn(char* const arguments[]) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    FileDescriptor reportRead(report[0]);
    pid_t spawned = -1;
    {
        FileDescriptor reportWrite(report[1]);
        // No signal handler of the host may run in the child before it has put them back.
        sigset_t all;
        sigset_t callerMask;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &callerMask);
        pid_t parent = ::getpid();
        spawned = ::fork();
        if (spawned == 0) BecomePlayer(arguments, parent, callerMask, reportWrite.Get());
        ::pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    }
    if (spawned < 0) return -1;
    // The pipe closes at the exec; an errno arriving instead says the player could not start.
    int error = 0;
    ssize_t got;
    while ((got = ::read(reportRead.Get(), &error, sizeof error)) < 0 && errno == EINTR) {}
    if (got <= 0) return spawned;
    int status = 0;
    while (::waitpid(spawned, &status, 0) < 0 && errno == EINTR) {}
    return -1;
}

void PlayerProcess::Wait() {
    if (child <= 0) return;
    int status = 0;
    // Signals for the host may interrupt the wait; the player goes on, and so does the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    child = -1;
}

bool PlayerProcess::WaitUnless(const std::function<bool()>& stop) {
    for (;;) {
        if (child <= 0 || Reaped(child)) {
            child = -1;
            return true;
        }
        if (stop()) return false;
        std::this_thread::sleep_for(exitPoll);
    }
}

void PlayerProcess::Stop() {
    if (child <= 0) return;
    auto age = std::chrono::steady_clock::now() - started;
    if (age < startAllowance && EndsWithin(startAllowance - age)) return;
    ::kill(child, SIGTERM);
    if (EndsWithin(stopGrace)) return;
    ::kill(child, SIGKILL);
    Wait();
}

bool PlayerProcess::EndsWithin(std::chrono::steady_clock::duration limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Reaped(child)) {
            child = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(exitPoll);
    }
}
