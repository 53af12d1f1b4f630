#pragma once
#include <map>
#include <mutex>
#include <string>

#include "audio/hardware/alsa/AlsaSavedElements.h"

// The mixer of one ALSA card ("hw:N"), addressed by OSS channel names so that the sound card's
// members mean the same on both paths: each name stands for one simple element (see
// AlsaElementName), levels are the OSS level word (left percent in the low byte, right in the
// next). Every operation opens the card afresh. An element the card lacks is skipped with one
// debug line; nothing is thrown and a failing card changes nothing.
class AlsaMixer {
public:
    // The mixer of card `cardIndex` ("hw:N").
    explicit AlsaMixer(int cardIndex);
    // The mixer behind control device `control` ("hw:1", "default"). For a device the operator
    // `named`, a control that does not open is a PCM without a mixer (JACK's): its tests run on
    // the device's own levels, and the operator is told so once, at the first mixer operation.
    // `kernelCard`: the control is a kernel card's, whose mixer names its inputs; a sound
    // server's control names none, and its device records what the server gives it.
    explicit AlsaMixer(const std::string& control, bool named = false, bool kernelCard = true);

    // Sets the element's playback and capture volumes (whichever it has) to the percentages
    // (SetElementVolume); for the input last selected, the card's recording level too
    // (SetRecordingGain). "vol" also opens the output jacks (AlsaOutputJacks) at full level, so
    // that Master alone sets what a cable in any of them hears; where a jack plays the part of
    // "vol" (AlsaCardElementName), Master is opened at full too. Where that element is one value
    // for both sides (or has no volume) and Master or an output jack has a switch for each side,
    // "vol" at two levels sets it to the louder one and switches each side of such switches off
    // where it is asked at 0.
    void SetVolume(const std::string& ossName, int left, int right);
    // The element's playback volume (else its capture volume) as a level word; a level this
    // process set reads back as the word it wrote; 0 when the card or element is missing.
    int GetVolume(const std::string& ossName);
    // Makes the card's input of that kind (AlsaCardElementName) its only recording source: the
    // item of its enumerated "Input Source"/"Capture Source", else the input's capture switch
    // (turning the others off unless the card's switches exclude each other already), else
    // nothing to choose: the codec's one capture path switches itself to the jack with a plug
    // in it. Then switches the recording path on: the card's "Capture" switch, its level as the
    // input's (see SetVolume), the input's boost off. A card without an input of that kind is
    // left as it is and its next recording refuses (CheckRecordingInput).
    void SelectLine(const std::string& ossName);
    // Raises VokError naming the input and the card when the input last selected is one the
    // card does not have; nothing otherwise (and without a mixer, whose inputs are unknown).
    void CheckRecordingInput();
    // Turns the element's playback switch off (mute) or on; nothing when it has none. Unmuting
    // "vol" opens the output jacks too.
    void SetMute(const std::string& ossName, bool mute);
    // An input's mute: its monitor (playback switch) off and, unless it is the selected input,
    // its own capture switch off. Unmuted, the selected input's own capture switch goes on; the
    // monitor is never switched on: with a loopback cable in, it closes a loop from the input
    // back to the output.
    void SetInputMute(const std::string& ossName, bool mute);

    // A run begins and ends on the card: every element the operations above change in between
    // is put back at the end as it was before the run first changed it (AlsaSavedElements);
    // with the selection undone, the input selected and the levels asked of inputs are
    // forgotten too.
    void BeginRun();
    void EndRun();

    // "hw:N" of the card.
    const std::string& Device() const { return device; }

private:
    // The element that plays the part of `ossName` on the card (AlsaCardElementName), told once
    // in the debug output.
    std::string ElementFor(const class AlsaMixerHandle& mixer, const std::string& ossName) const;
    // The element whose volumes and switches are the channel's level and mute: that of
    // ElementFor, else (an input the card names only as a source item) the channel's own
    // element (AlsaElementName) where the card has one.
    std::string LevelElementFor(const AlsaMixerHandle& mixer, const std::string& ossName) const;
    // Keeps the level asked of an input for its selection; whether it is the selected input.
    bool NoteInputLevel(const std::string& ossName, int word);
    // The element's own volumes, each direction it has one in; one debug line when it is missing.
    void SetElementVolume(const AlsaMixerHandle& mixer, const std::string& ossName, const std::string& name, int left,
                          int right);
    // The ADC's ("Capture") level for the selected input `inputName`: the level asked, or full
    // where the input has a capture volume of its own (set by SetElementVolume).
    void SetRecordingGain(const AlsaMixerHandle& mixer, const std::string& inputName, int left, int right);
    void EnableCapturePath(const AlsaMixerHandle& mixer, const std::string& ossName, const std::string& name);
    // The notice of a named device without a mixer (see the constructor), once.
    void NoteWhenWithoutMixer(const AlsaMixerHandle& mixer) const;

    std::string device;
    bool named;
    bool kernelCard;
    std::mutex mutex;  // tests may come from more than one host thread
    std::string selectedInput;
    std::string missingInput;                         // the input last asked for, when the card has none of its kind
    std::map<std::string, int> requestedInputLevels;  // OSS name -> level word, as last set
    AlsaSavedElements saved;
};
