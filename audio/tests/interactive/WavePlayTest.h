#pragma once
#include <string>

#include "common/XmlObject.h"
#include "test/Test.h"

class SoundCard;

// Plays "tones.wav" at three-quarter volume and asks the operator whether it was heard; the
// mixer levels of before are put back afterwards.
class WavePlayTest : public Test {
public:
    WavePlayTest() = default;
    WavePlayTest(SoundCard* card, std::string name);
    WavePlayTest(const WavePlayTest& other) = default;
    ~WavePlayTest() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "WavePlayTest"; }
    Persistent* CreateCopy() const override { return new WavePlayTest(*this); }
    bool LocksDevice() const override { return true; }
    bool DoRun(const XmlObject& command) override;

    // Saves the master and wave levels, then sets both to three quarters and opens playback.
    virtual void Setup();
    // Closes playback and puts master and wave back to the saved levels, side by side.
    virtual void Cleanup();

    // Null when the device is not a sound card.
    SoundCard* dev() const;

private:
    unsigned int savedMaster = 0;
    unsigned int savedWave = 0;
};
