#pragma once
#include <atomic>
#include <string>

#include "audio/hardware/SoundCardTypes.h"
#include "device/Device.h"

class RecordingSource;
class SoundCardBackend;

// The machine's sound card: a device with its mixer, wave playback, MIDI playback and
// recording.
class SoundCard : public Device, public SoundCardChannels {
public:
    // Unnamed, for reading back from a file; no PCI location.
    SoundCard() = default;
    // Numbered: "Audio1" becomes "Audio0", "Audio1", ... as the component has room.
    explicit SoundCard(const std::string& name);
    // The device with its tests copied; the PCI location as the original's.
    SoundCard(const SoundCard& other);

    // The device part only; a damaged stream raises the stream's VokError.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Takes the other's state; nothing when it is not a sound card.
    void CopyFromPointer(const Persistent* other) override;
    // "SoundCard", the class name in saved files.
    std::string GetRealClassName() const override { return "SoundCard"; }
    // A copy owned by the caller; never null.
    Persistent* CreateCopy() const override { return new SoundCard(*this); }
    // The catalog's class name; never empty.
    std::string GetClassName() const override;
    // Category, the PCI location only when known, and every registered test.
    void DoID(XmlObject& element, bool catalog) override;

    // Bracket each test run and identification: the interface is told, so that the user's
    // mixer is left as the run found it (SoundCardBackend::BeginRun). The interface is chosen
    // once, before any run, so both reach the same one.
    void Initialize() override;
    void Uninitialize() override;

    // PCI location found by discovery; the caller sets whether it is known.
    void SetBusDevFn(int busNumber, int deviceNumber, int functionNumber);
    // Unknown (false) until discovery sets it; then the location is left out of the element.
    void SetPciLocationKnown(bool known) { pciLocationKnown = known; }
    bool IsPciLocationKnown() const { return pciLocationKnown; }
    // The location as set; 0 while none is known.
    int GetBus() const { return bus; }
    int GetDeviceNumber() const { return device; }
    int GetFunction() const { return function; }
    // The ALSA card index discovery found (-1: not known, as after reading a saved component,
    // which then uses the first card). Kept with the card and its copies, not in the file; the
    // interface is chosen again at the next use.
    void SetAlsaCard(int index);
    int GetAlsaCard() const { return alsaCard; }
    // The interface discovery chose and the ALSA card it found there (-1: none), kept with the
    // card and its copies, not in the file. A card without one (read back from a file) chooses
    // once, at its first use.
    void ReachThrough(SoundCardBackend& chosen, int alsaCardIndex);

    // Both sides, or each side, at `percent`; nothing without a mixer or that line on it.
    void SetOutputVolume(Output output, unsigned short percent);
    void SetOutputVolume(Output output, Volume volume);
    void SetOutputVolume(Output output, unsigned short left, unsigned short right);
    // As SetOutputVolume, for an input line; nothing without a mixer or that line on it.
    void SetInputVolume(Input input, unsigned short percent);
    void SetInputVolume(Input input, Volume volume);
    void SetInputVolume(Input input, unsigned short left, unsigned short right);
    // Left level in the low byte, right in the high byte; 0 without a mixer.
    unsigned short GetOutputVolume(Output output);
    unsigned short GetInputVolume(Input input);
    // Makes the input the only recording source; nothing without a mixer.
    void SetInputLine(Input input);
    // Through OSS muting is not available and the levels stay as they are; through ALSA an
    // output's playback switch goes off (mute) or on, an input's as AlsaMixer::SetInputMute
    // says (its monitor is never switched on), and a card without one changes nothing.
    void SetMute(Output output, bool mute);
    void SetMute(Input input, bool mute);
    // Always false: MIDI goes to the sequencer device, not through the card.
    bool MidiCapable() { return false; }
    // Nothing to open or close: each play and record opens what it needs.
    void WaveOpen() {}
    void WaveClose() {}

    // The samples of the last recording into `file`; false (arguments untouched) when there is
    // none, also after a recording that failed.
    bool FillWaveDataPtr(unsigned char** data, unsigned int* size, char* file);
    // Plays the file (through OSS with the "play" program, through ALSA from this process) after
    // stopping a playback still sounding from before: with `wait`, returns when it has ended;
    // without, once it sounds, leaving it to sound through the next recording. A missing or
    // failing player is not reported.
    void WavePlay(std::string file, bool wait);
    // Tone synthesis is not available: raises "Function not implemented".
    void WavePlay(int frequency, bool wait);
    // Records into the WAV file `file` through the installed recording source, else through
    // the card's interface ("/dev/dsp", or the ALSA card); raises "Function not implemented"
    // when there is neither, and the recorder's VokError when it fails. A playback left
    // sounding by WavePlay is stopped at its end.
    void WaveRecord(std::string file, int milliseconds, bool stereo);
    // Plays the MIDI file and returns when done, whatever `wait` says: through OSS copied to the
    // sequencer device, stopping silently when either cannot be opened; through ALSA to the first
    // sequencer synth port, raising VokError naming what is missing.
    void MidiPlay(std::string file, bool wait);

    // Installs the process's recording source (not owned); null goes back to no recording.
    static void SetRecordingSource(RecordingSource* source);

private:
    // The sound interface this card is reached through (SoundCardBackendChoice), chosen once.
    SoundCardBackend& Backend() const;
    // The interface ("audioBackend") and its device ("audioDevice") when it is not OSS.
    void AddInterfaceProperties(XmlObject& element) const;

    bool pciLocationKnown = false;
    int bus = 0;
    int device = 0;
    int function = 0;
    int alsaCard = -1;
    // Null until chosen; a card may be used from more than one thread.
    mutable std::atomic<SoundCardBackend*> backend{nullptr};
};
