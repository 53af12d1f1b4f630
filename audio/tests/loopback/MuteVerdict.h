#pragma once
#include <string>

// The verdict on one recording of the two mute tests (headphone mute line and line mute
// speaker): while the path is meant to be muted the tone must stay below the limit in every
// recorded channel; once it is live the tone must reach the limit in every channel.
namespace loopbacksteps {

struct MuteLevels {
    bool stereo;
    long double left;
    // Not looked at for a mono recording.
    long double right;
};

// Writes the translated caption ("dB: measured (L)60.00 (R)12.00, expected < 60") and returns
// true when the levels fit what `expectMuted` asks for. A level equal to the limit counts as
// heard: it fails a muted check and passes a live one.
bool JudgeMuteLevels(const MuteLevels& levels, bool expectMuted, int limitdB, std::string& caption);

}  // namespace loopbacksteps
