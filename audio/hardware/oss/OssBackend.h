#pragma once
#include "audio/hardware/SoundCardBackend.h"
#include "audio/hardware/oss/OssRecorder.h"

// The Open Sound System: the mixer device `mixer_device`, the external "play" program,
// "/dev/dsp" for recording and "/dev/sequencer" for MIDI. Muting does nothing here.
class OssBackend : public SoundCardBackend {
public:
    std::string Name() const override { return "oss"; }
    std::string DeviceName() const override;
    bool ShowsInterfaceProperties() const override { return false; }
    void SetVolume(const std::string& channel, int left, int right) override;
    int GetVolume(const std::string& channel) override;
    void SelectLine(const std::string& channel) override;
    void SetMute(const std::string& channel, bool mute) override;
    void PlayWave(const std::string& file, bool wait) override;
    void StopWave() override;
    // The "/dev/dsp" recorder when the device exists.
    RecordingSource* Recorder() override;
    // Copies the file to the sequencer; failures are not reported.
    void PlayMidi(const std::string& file) override;

private:
    OssRecorder recorder;
};
