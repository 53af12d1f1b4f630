#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

// Owns one run of the WAV player program "play" (found through PATH, argument vector "play"
// and the file, never through a shell): started, waited for, or stopped and reaped. Going out
// of scope (a thrown error, a cancelled thread's unwind) stops a player that still runs, so no
// player outlives its owner and none is left unreaped. A player is killed when the thread that
// started it ends, so one started by a host that is killed outright does not play on.
class PlayerProcess {
public:
    PlayerProcess() = default;
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // Starts the player on `file` and returns once it runs; false (nothing running) when it
    // cannot be started. A player this object still owns is stopped first.
    bool Start(const std::string& file);
    // Waits until the player has ended; returns at once when none runs.
    void Wait();
    // Waits until the player has ended or `stop` says to give up (asked every few milliseconds);
    // true when it has ended (or none runs), false when it still plays.
    bool WaitUnless(const std::function<bool()>& stop);
    // Stops a player that still runs (SIGTERM, SIGKILL when it has not ended after a grace)
    // and reaps it; nothing when none runs.
    void Stop();
    bool Owns() const { return child > 0; }

private:
    // The started player's pid; -1 when it could not be started (the child reaped then).
    static pid_t Spawn(char* const arguments[]);
    // Reaps the player if it ends within `limit`; true when it has ended.
    bool EndsWithin(std::chrono::steady_clock::duration limit);

    pid_t child = -1;
    std::chrono::steady_clock::time_point started;
};
