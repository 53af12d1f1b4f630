#pragma once
#include <string>

#include "common/XmlObject.h"
#include "parameter/BooleanParameter.h"
#include "parameter/NumericParameter.h"
#include "test/Test.h"

class Device;
class SoundCard;

// For the left, the right and both channels, plays one of six numbered voice files, drawn at
// random, over and over while the operator is asked on a second thread which number is heard.
// Guessing does not pass: the answer must match the file.
class WaveChannelTest : public Test {
public:
    WaveChannelTest() = default;
    explicit WaveChannelTest(Device* device);
    // The copy's parameter list names the copy's own parameters.
    WaveChannelTest(const WaveChannelTest& other);
    ~WaveChannelTest() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "WaveChannelTest"; }
    Persistent* CreateCopy() const override { return new WaveChannelTest(*this); }
    bool LocksDevice() const override { return true; }
    // The parameters, and the caption, description and flags.
    void SetParameters() override;
    bool DoRun(const XmlObject& command) override;
    // Plays the channel's file until the operator has answered; true when the answer was wrong.
    virtual bool TestWaveChannel(char channel);

    // Null when the device is not a sound card.
    SoundCard* dev() const;
    // Saves the master and wave levels and opens playback.
    void Setup();
    // Closes playback, puts wave and then master back as they were and clears the caption.
    void Cleanup();

private:
    // The enabled channel sequences, in order; raises the failure of a wrong answer.
    void TestChannels(SoundCard& card, int percent);
    void ListParameters();

    BooleanParameter leftChannel;
    BooleanParameter rightChannel;
    BooleanParameter multiChannel;
    NumericParameter<int> volume;
    NumericParameter<int> promptDelay;
    unsigned short savedMaster = 0;
    unsigned short savedWave = 0;
};
