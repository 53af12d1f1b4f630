#include "audio/hardware/alsa/AlsaBackend.h"

#include <atomic>
#include <functional>

#include "audio/hardware/OperatorNotice.h"
#include "audio/hardware/alsa/AlsaCards.h"
#include "audio/hardware/alsa/AlsaMidiPlayer.h"
#include "audio/hardware/alsa/AlsaWatchdog.h"
#include "common/Debug.h"
#include "common/VokError.h"

AlsaBackend::AlsaBackend(const AlsaDevice& device)
    : device(device),
      mixer(device.control, device.named, device.onKernelCard || !device.named),
      player(device),
      recorder(device),
      latencyHold(device) {}

namespace {

// Runs a mixer operation under the watchdog as a whole: a server's control answers each write
// only once the server has. Like OSS's, the mixer never raises: a server that does not answer
// (or a cancel while it is waited for) leaves the levels as they are and reads 0. The event log
// says so once; the test's next open of its sound fails saying why, and a canceled run's
// clean-up stays a clean-up.
int Mixing(const std::string& control, std::function<int()> operation) {
    try {
        return AlsaWatchdog::Do<int>(control, std::move(operation));
    } catch (const VokError& error) {
        dbgprintf("[alsa] %s: mixer operation skipped: %s\n", control.c_str(), error.what());
        static std::atomic<bool> told{false};
        const bool unanswered = std::string(error.what()) == AlsaWatchdog::notAnswering;
        if (unanswered && !told.exchange(true))
            NoteForOperator(control, error.what() + std::string(": the mixer is left as it is"));
        return 0;
    }
}

}  // namespace

// The backend lives as long as the process, so an abandoned operation may keep `this`.
void AlsaBackend::SetVolume(const std::string& channel, int left, int right) {
    Mixing(device.control, [this, channel, left, right] {
        mixer.SetVolume(channel, left, right);
        return 0;
    });
}

int AlsaBackend::GetVolume(const std::string& channel) {
    return Mixing(device.control, [this, channel] { return mixer.GetVolume(channel); });
}

void AlsaBackend::SelectLine(const std::string& channel) {
    Mixing(device.control, [this, channel] {
        mixer.SelectLine(channel);
        return 0;
    });
}

void AlsaBackend::SetMute(const std::string& channel, bool mute) {
    Mixing(device.control, [this, channel, mute] {
        mixer.SetMute(channel, mute);
        return 0;
    });
}

void AlsaBackend::SetInputMute(const std::string& channel, bool mute) {
    Mixing(device.control, [this, channel, mute] {
        mixer.SetInputMute(channel, mute);
        return 0;
    });
}

void AlsaBackend::BeginRun() {
    latencyHold.BeginRun();
    Mixing(device.control, [this] {
        mixer.BeginRun();
        return 0;
    });
}

void AlsaBackend::EndRun() {
    Mixing(device.control, [this] {
        mixer.EndRun();
        return 0;
    });
    latencyHold.EndRun();
}

void AlsaBackend::PlayWave(const std::string& file, bool wait) { player.Play(file, wait); }

void AlsaBackend::StopWave() { player.Stop(); }

void AlsaBackend::PlayMidi(const std::string& file) { PlayMidiOnSequencer(file); }

RecordingSource* AlsaBackend::Recorder() {
    return device.named || AlsaCardPresent(device.cardIndex) ? &checkedRecorder : nullptr;
}

void AlsaBackend::InputCheckedRecorder::Record(const std::string& file, int milliseconds, bool stereo) {
    mixer.CheckRecordingInput();
    recorder.Record(file, milliseconds, stereo);
}
