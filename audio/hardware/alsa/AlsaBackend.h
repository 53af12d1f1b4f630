#pragma once
#include "audio/hardware/SoundCardBackend.h"
#include "audio/hardware/alsa/AlsaDevice.h"
#include "audio/hardware/alsa/AlsaLatencyHold.h"
#include "audio/hardware/alsa/AlsaMixer.h"
#include "audio/hardware/alsa/AlsaPlayer.h"
#include "audio/hardware/alsa/AlsaRecorder.h"

// One ALSA device: its simple mixer (the device's control), playback and recording in this
// process (its PCM), MIDI through the ALSA sequencer.
class AlsaBackend : public SoundCardBackend {
public:
    explicit AlsaBackend(const AlsaDevice& device);

    std::string Name() const override { return "alsa"; }
    // The PCM the sound goes through ("plughw:0,0", "default").
    std::string DeviceName() const override { return device.named ? device.pcm : mixer.Device(); }
    bool ShowsInterfaceProperties() const override { return true; }
    void SetVolume(const std::string& channel, int left, int right) override;
    int GetVolume(const std::string& channel) override;
    void SelectLine(const std::string& channel) override;
    void SetMute(const std::string& channel, bool mute) override;
    void SetInputMute(const std::string& channel, bool mute) override;
    // The user's mixer as the run found it afterwards (AlsaMixer::EndRun); on a PulseAudio
    // server, a recording stream held open from before the run's first change to after its mixer
    // is put back (AlsaLatencyHold).
    void BeginRun() override;
    void EndRun() override;
    void PlayWave(const std::string& file, bool wait) override;
    void StopWave() override;
    // Null when a discovered card is not there, so that it records as a card without a
    // recorder; a named device always has one (its open says what is wrong). A recording after
    // the selection of an input the card lacks raises VokError naming both (AlsaMixer::
    // CheckRecordingInput) and records nothing.
    RecordingSource* Recorder() override;
    // Raises VokError naming what is missing when there is no sequencer or no synth port.
    void PlayMidi(const std::string& file) override;

private:
    // The card's recorder behind the mixer's check that the input selected is one the card has.
    class InputCheckedRecorder : public RecordingSource {
    public:
        InputCheckedRecorder(AlsaMixer& mixer, AlsaRecorder& recorder) : mixer(mixer), recorder(recorder) {}
        void Record(const std::string& file, int milliseconds, bool stereo) override;
        bool Fill(unsigned char** data, unsigned int* size, const std::string& file) override {
            return recorder.Fill(data, size, file);
        }

    private:
        AlsaMixer& mixer;
        AlsaRecorder& recorder;
    };

    AlsaDevice device;
    AlsaMixer mixer;
    AlsaPlayer player;
    AlsaRecorder recorder;
    AlsaLatencyHold latencyHold;
    InputCheckedRecorder checkedRecorder{mixer, recorder};
};
