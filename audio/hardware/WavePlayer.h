#pragma once
#include <string>

// Playback through the program "play" found through PATH. The name reaches the player as one
// argument, never through a shell. A player that is missing or fails is not reported: the
// operator's answer decides whether the sound was heard.

// Plays `file` and returns when the player has ended, or soon after the calling thread's run
// is cancelled, the player stopped.
void RunWavePlayer(const std::string& file);
// Starts playing `file` and returns once the player runs, leaving it to play on (the process's
// one background player; one started earlier is stopped first). Nothing when it cannot start.
void StartWavePlayer(const std::string& file);
// Stops the background player if it still plays (SIGTERM, then SIGKILL after a grace) and
// reaps it; nothing when there is none.
void StopWavePlayer();

// Stops the background player when it goes, however the scope is left.
class WavePlayerStopper {
public:
    WavePlayerStopper() = default;
    ~WavePlayerStopper() { StopWavePlayer(); }
    WavePlayerStopper(const WavePlayerStopper&) = delete;
    WavePlayerStopper& operator=(const WavePlayerStopper&) = delete;
};
