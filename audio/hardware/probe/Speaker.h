#pragma once
#include <string>

// The console tone device whose KIOCSOUND request drives the PC speaker.
extern const char consoleDevice[];

// The console's tone count for `frequency` Hz: 1190000 / frequency, and 0 (silence) for 0, for
// a negative frequency and for one too high to give a count.
int SpeakerToneCount(int frequency);

// Starts the PC speaker tone at `frequency` Hz, or stops it for 0; the tone goes on after the
// call until the next one. Uses the console's tone request, or a kernel input device that can
// sound a tone when the console cannot be opened or refuses the request. 0 when the request
// was issued; non-zero (with one debug line) when neither way is available. Never ends the
// process.
int beep(int frequency);

// For a host that tells its operator before a tone test: why beep cannot sound the speaker
// ("/dev/console refuses the tone request (Operation not permitted) and no input device can
// sound a tone"), empty when it can. Asks the console for silence to find out.
std::string WhySpeakerCannotSound();
