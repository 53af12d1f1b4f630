#include "audio/hardware/PlayerProcess.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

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

}  // namespace

PlayerProcess::~PlayerProcess() { Stop(); }

bool PlayerProcess::Start(const std::string& file) {
    Stop();
    // posix_spawnp takes non-const strings; these copies live until the child has started.
    std::vector<char> program(playerProgram, playerProgram + sizeof playerProgram);
    std::vector<char> argument(file.c_str(), file.c_str() + file.size() + 1);
    char* const arguments[] = {program.data(), argument.data(), nullptr};
    pid_t spawned = 0;
    if (::posix_spawnp(&spawned, playerProgram, nullptr, nullptr, arguments, environ) != 0) return false;
    child = spawned;
    started = std::chrono::steady_clock::now();
    return true;
}

void PlayerProcess::Wait() {
    if (child <= 0) return;
    int status = 0;
    // Signals for the host may interrupt the wait; the player goes on, and so does the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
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
