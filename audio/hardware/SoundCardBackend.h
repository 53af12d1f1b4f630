#pragma once
#include <string>

class RecordingSource;

// What a sound card's members need from the platform's sound interface. Mixer channels are
// named as the OSS mixer names them ("vol", "pcm", "mic", ...), levels are OSS level words
// (left percent in the low byte, right in the next), whatever the interface underneath.
class SoundCardBackend {
public:
    virtual ~SoundCardBackend() = default;

    // "oss" or "alsa".
    virtual std::string Name() const = 0;
    // The device the card is reached through ("/dev/mixer", "hw:0").
    virtual std::string DeviceName() const = 0;
    // Whether the card's identification names the interface and its device: not through OSS,
    // whose card element stays as it always was.
    virtual bool ShowsInterfaceProperties() const = 0;

    // A missing mixer or channel changes nothing and reads 0; nothing is thrown.
    virtual void SetVolume(const std::string& channel, int left, int right) = 0;
    virtual int GetVolume(const std::string& channel) = 0;
    virtual void SelectLine(const std::string& channel) = 0;
    virtual void SetMute(const std::string& channel, bool mute) = 0;
    // An input's mute, which may mean more than its switch (AlsaMixer::SetInputMute).
    virtual void SetInputMute(const std::string& channel, bool mute) { SetMute(channel, mute); }

    // A run on the card begins and ends (SoundCard::Initialize and Uninitialize, which bracket
    // every test run and identification): what the mixer operations change in between is put
    // back at its end where the interface does so. Nothing by default: through OSS the levels
    // stay as the run leaves them.
    virtual void BeginRun() {}
    virtual void EndRun() {}

    // Plays a WAV file (stopping what still plays first): with `wait` to its end, without
    // until it sounds; a player that fails is not reported.
    virtual void PlayWave(const std::string& file, bool wait) = 0;
    // Stops and reaps what PlayWave left playing; nothing when nothing plays.
    virtual void StopWave() = 0;
    // The recorder of this interface; null when it cannot record here.
    virtual RecordingSource* Recorder() = 0;
    // Plays a MIDI file to its end; each interface reports (or not) a failure as it says.
    virtual void PlayMidi(const std::string& file) = 0;
};
