#pragma once
#include <string>

#include "common/XmlObject.h"
#include "test/Test.h"

class SoundCard;

// Plays "Zordiag.mid" through the sequencer and asks whether it was heard. Registered so that
// saved components holding it load, but no device offers it: the card cannot play MIDI here.
class MidiPlayTest : public Test {
public:
    MidiPlayTest() = default;
    MidiPlayTest(SoundCard* card, std::string name);
    MidiPlayTest(const MidiPlayTest& other) = default;
    ~MidiPlayTest() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "MidiPlayTest"; }
    Persistent* CreateCopy() const override { return new MidiPlayTest(*this); }
    bool LocksDevice() const override { return true; }
    bool DoRun(const XmlObject& command) override;

    // Null when the device is not a sound card.
    SoundCard* GetSoundCard() const;

private:
    // Plays at a fixed level and puts master and synthesizer back as they were.
    void PlayAtTestLevel(SoundCard& card);
};
