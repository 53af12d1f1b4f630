/*
 * Forwards the sound card operations to free functions for mixer, player and MIDI, and hands out
 * its own recorder.
 */
#include "audio/hardware/oss/OssBackend.h"

#include "audio/hardware/MidiCopy.h"
#include "audio/hardware/Mixer.h"
#include "audio/hardware/WavePlayer.h"

std::string OssBackend::DeviceName() const { return mixer_device; }

// The leading :: reaches the free function; without it the name would mean this method, which
// would call itself.
void OssBackend::SetVolume(const std::string& channel, int left, int right) { ::SetVolume(channel, left, right); }

int OssBackend::GetVolume(const std::string& channel) { return ::GetVolume(channel); }

void OssBackend::SelectLine(const std::string& channel) { ::SelectLine(channel); }

void OssBackend::SetMute(const std::string& channel, bool mute) { ::SetMute(channel, mute); }

void OssBackend::PlayWave(const std::string& file, bool wait) {
    // One player at a time: a tone still sounding from an earlier call ends here.
    StopWavePlayer();
    if (wait)
        RunWavePlayer(file);
    else
        StartWavePlayer(file);
}

void OssBackend::StopWave() { StopWavePlayer(); }

// The device is looked for at each call; the pointer is into this object and lives no longer.
RecordingSource* OssBackend::Recorder() { return recorder.DevicePresent() ? &recorder : nullptr; }

void OssBackend::PlayMidi(const std::string& file) { CopyMidiToSequencer(file); }
