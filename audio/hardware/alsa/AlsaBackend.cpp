#include "audio/hardware/alsa/AlsaBackend.h"

#include "audio/hardware/alsa/AlsaCards.h"
#include "audio/hardware/alsa/AlsaMidiPlayer.h"
#include "audio/hardware/alsa/AlsaWatchdog.h"

AlsaBackend::AlsaBackend(const AlsaDevice& device)
    : device(device), mixer(device.control, device.named), player(device), recorder(device) {}

// Each mixer operation runs under the watchdog as a whole: a server's control answers each
// write only once the server has. The backend lives as long as the process, so an abandoned
// operation may keep `this`.
void AlsaBackend::SetVolume(const std::string& channel, int left, int right) {
    AlsaWatchdog::Do<void>(device.control, [this, channel, left, right] { mixer.SetVolume(channel, left, right); });
}

int AlsaBackend::GetVolume(const std::string& channel) {
    return AlsaWatchdog::Do<int>(device.control, [this, channel] { return mixer.GetVolume(channel); });
}

void AlsaBackend::SelectLine(const std::string& channel) {
    AlsaWatchdog::Do<void>(device.control, [this, channel] { mixer.SelectLine(channel); });
}

void AlsaBackend::SetMute(const std::string& channel, bool mute) {
    AlsaWatchdog::Do<void>(device.control, [this, channel, mute] { mixer.SetMute(channel, mute); });
}

void AlsaBackend::SetInputMute(const std::string& channel, bool mute) {
    AlsaWatchdog::Do<void>(device.control, [this, channel, mute] { mixer.SetInputMute(channel, mute); });
}

void AlsaBackend::BeginRun() { mixer.BeginRun(); }

void AlsaBackend::EndRun() { mixer.EndRun(); }

void AlsaBackend::PlayWave(const std::string& file, bool wait) { player.Play(file, wait); }

void AlsaBackend::StopWave() { player.Stop(); }

void AlsaBackend::PlayMidi(const std::string& file) { PlayMidiOnSequencer(file); }

RecordingSource* AlsaBackend::Recorder() {
    return device.named || AlsaCardPresent(device.cardIndex) ? &recorder : nullptr;
}
