#pragma once
#include <string>

#include "common/VokError.h"

class SoundCard;
class Test;

// Steps that every loopback measurement test shares: the frequency response, harmonic
// distortion, volume loopback to microphone, internal loopback to line, microphone noise,
// headphone mute line, fidelity crosstalk and line mute speaker tests all use these, so that
// the recording, the fetch of its samples, the clean-up on failure and the retry prompt behave
// the same in each of them.
namespace loopback {

// The recording every test makes and then analyses.
inline constexpr char recordingFile[] = "tempfile.wav";
// The steady 1000 Hz reference tone most tests play.
inline constexpr char referenceToneFile[] = "1KM208L.WAV";

// The test's device as a sound card; raises "Device not found" when it has none or another kind,
// so a test never reaches the mixer through a device that has none.
SoundCard& LoopbackCard(const Test& test);

// Records `milliseconds` into recordingFile and points `data`/`length` at the samples. The
// sound card's own error (no recorder here) passes unchanged; no samples raises "Record failed".
void RecordLoopback(SoundCard& card, int milliseconds, bool stereo, unsigned char*& data, unsigned int& length);

// Starts `toneFile` without waiting for it, then records as RecordLoopback does.
void PlayAndRecord(SoundCard& card, const std::string& toneFile, int milliseconds, bool stereo,
                   unsigned char*& data, unsigned int& length);

// True when the run sequence gives the body another try should this one fail.
bool AnotherTryFollows(const Test& test);

// Shows `instruction` with the single translated "OK", only when another try follows: the
// operator fixes the set-up for that try, and a last failed try needs no instruction.
void PromptBeforeRetry(Test& test, const std::string& instruction);

// Runs `measure`; a VokError from it is kept as a plain copy, `cleanup` runs, and the copy is
// raised. Anything else passes without clean-up, as the run sequence reports it on its own.
template <class Measure, class Cleanup>
auto CleanUpOnFailure(Measure measure, Cleanup cleanup) -> decltype(measure()) {
    try {
        return measure();
    } catch (const VokError& error) {
        VokError kept(error);
        cleanup();
        throw kept;
    }
}

}  // namespace loopback
