#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "simulator/machine/TempDirectory.h"

// A "play" program put first on PATH for the object's lifetime (PATH is restored afterwards).
// Each run appends its arguments (after the program name) to a log as one line, so a test
// sees the exact argument vector, blanks and all. It can take its time and fail on request;
// it writes its line only after its pause, so a caller that did not wait finds no line yet.
// As it starts, each run also notes its pid, its working directory and its arguments in a
// start log, so a bench can follow a player that has not ended yet; a player stopped with
// SIGTERM ends at once (without its finished line) and takes its pause with it.
class FakePlayer {
public:
    struct Options {
        int exitStatus = 0;
        // Pause before the run is logged and the player ends.
        double seconds = 0;
        // Plays until it is stopped by a signal; `seconds` and `exitStatus` do not apply.
        bool untilKilled = false;
        // Ignores SIGTERM (and SIGINT and SIGHUP, as from a terminal that closes), so only
        // SIGKILL stops it.
        bool ignoresStop = false;
        // false: PATH holds only an empty directory, so no player can be found at all.
        bool installed = true;
    };

    struct StartedRun {
        pid_t pid = 0;
        std::string workingDirectory;
        std::vector<std::string> arguments;
    };

    FakePlayer();
    explicit FakePlayer(const Options& options);
    ~FakePlayer();
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

    // One entry per finished run: its arguments, in order.
    std::vector<std::vector<std::string>> Runs() const;
    // One entry per started run, in the order they started; empty when none started.
    std::vector<StartedRun> StartedRuns() const;
    // The arguments of each started run, in the order they started; empty when none started.
    std::vector<std::vector<std::string>> StartedArguments() const;
    // Waits until at least `count` runs have started; false when `bound` passed first.
    bool WaitForStarts(std::size_t count, std::chrono::milliseconds bound) const;
    // Pids of started players that still run or have ended without being reaped by their
    // parent; empty when every player is gone.
    std::vector<pid_t> LeftoverPids() const;

private:
    void InstallScript(const Options& options) const;

    TempDirectory directory;
    std::string logPath;
    std::string startLogPath;
    std::optional<std::string> previousPath;
};
