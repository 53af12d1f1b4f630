#pragma once
#include "audio/hardware/SoundCardBackend.h"
#include "audio/hardware/alsa/AlsaMixer.h"
#include "audio/hardware/alsa/AlsaPlayer.h"
#include "audio/hardware/alsa/AlsaRecorder.h"

// One ALSA card: its simple mixer ("hw:N"), playback and recording in this process
// ("plughw:N,0"), MIDI through the ALSA sequencer.
class AlsaBackend : public SoundCardBackend {
public:
    explicit AlsaBackend(int cardIndex);

    std::string Name() const override { return "alsa"; }
    std::string DeviceName() const override { return mixer.Device(); }
    void SetVolume(const std::string& channel, int left, int right) override;
    int GetVolume(const std::string& channel) override;
    void SelectLine(const std::string& channel) override;
    void SetMute(const std::string& channel, bool mute) override;
    void PlayWave(const std::string& file, bool wait) override;
    void StopWave() override;
    // Null when the card is not there, so that the card records as a card without a recorder.
    RecordingSource* Recorder() override;
    // Raises VokError naming what is missing when there is no sequencer or no synth port.
    void PlayMidi(const std::string& file) override;

private:
    int cardIndex;
    AlsaMixer mixer;
    AlsaPlayer player;
    AlsaRecorder recorder;
};
