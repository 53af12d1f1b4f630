#pragma once
#include <string>

// The mixer of one ALSA card ("hw:N"), addressed by OSS channel names so that the sound card's
// members mean the same on both paths: each name stands for one simple element (see
// AlsaElementName), levels are the OSS level word (left percent in the low byte, right in the
// next). Every operation opens the card afresh. An element the card lacks is skipped with one
// debug line; nothing is thrown and a failing card changes nothing.
class AlsaMixer {
public:
    explicit AlsaMixer(int cardIndex);

    // Sets the element's playback and capture volumes (whichever it has) to the percentages.
    void SetVolume(const std::string& ossName, int left, int right);
    // The element's playback volume (else its capture volume) as a level word; a level this
    // process set reads back as the word it wrote; 0 when the card or element is missing.
    int GetVolume(const std::string& ossName);
    // Makes the element the card's only recording source: its capture switch (turning the
    // others off unless the card's switches exclude each other already), else the matching
    // item of an enumerated "Input Source"/"Capture Source"; nothing when neither exists.
    void SelectLine(const std::string& ossName);
    // Turns the element's playback switch off (mute) or on; nothing when it has none.
    void SetMute(const std::string& ossName, bool mute);

    // "hw:N" of the card.
    const std::string& Device() const { return device; }

private:
    std::string device;
};
