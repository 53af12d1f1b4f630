#pragma once
#include <string>

// Plays `file` with the program "play" found through PATH and returns when it has ended. The
// name reaches the player as one argument, never through a shell. A player that is missing or
// fails is not reported: the operator's answer decides whether the sound was heard.
void RunWavePlayer(const std::string& file);
