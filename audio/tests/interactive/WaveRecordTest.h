#pragma once
#include <string>

#include "common/XmlObject.h"
#include "test/Test.h"

class SoundCard;

// Records five seconds from the microphone into "tempfile.wav", plays the recording back and
// asks the operator whether it was heard. Where the card cannot record, the run ends with the
// recording's error.
class WaveRecordTest : public Test {
public:
    WaveRecordTest() = default;
    WaveRecordTest(SoundCard* card, std::string name);
    WaveRecordTest(const WaveRecordTest& other) = default;
    ~WaveRecordTest() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "WaveRecordTest"; }
    Persistent* CreateCopy() const override { return new WaveRecordTest(*this); }
    bool LocksDevice() const override { return true; }
    bool DoRun(const XmlObject& command) override;

    // Null when the device is not a sound card.
    SoundCard* dev() const;

private:
    // Microphone as the only source, master, wave and microphone at three quarters.
    void PrepareMixer(SoundCard& card);
    // Plays the recording back, restores the levels and asks; true when the operator heard it.
    bool PlayBackAndAsk(SoundCard& card, unsigned int savedMaster, unsigned int savedWave);
};
