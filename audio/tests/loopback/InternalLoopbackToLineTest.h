#pragma once
#include <string>

#include "audio/hardware/Ted1998.h"
#include "parameter/BooleanParameter.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "parameter/StringParameter.h"
#include "test/Test.h"

class SoundCard;

// Plays the 940 Hz reference tone at set volumes and records a second of it, looped back into
// the microphone or the line input; the tone's level must lie within a window. Optionally a
// second recording from the other input checks that the tone does not leak into it.
class InternalLoopbackToLineTest : public Test {
public:
    InternalLoopbackToLineTest();
    explicit InternalLoopbackToLineTest(SoundCard* card);
    // The Test part is copied; the parameters and the rest are built afresh, as for a new test.
    InternalLoopbackToLineTest(const InternalLoopbackToLineTest& other);
    ~InternalLoopbackToLineTest() override;

    // Only the Test part is stored.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "InternalLoopbackToLineTest"; }
    Persistent* CreateCopy() const override { return new InternalLoopbackToLineTest(*this); }
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    // True when the tone (and, when asked, the leak check) passed; raises VokError otherwise.
    bool DoRun(const XmlObject& request) override;

    // Judges the recording: the tone run against the window, the leak run against the noise
    // level. True on a pass; raises VokError with the report otherwise.
    virtual bool VerifySignalPower(bool tone);

    void Setup();
    void Cleanup();
    // Plays the tone, records a second of mono and judges it.
    bool RunIntLoopbackToLineTest(bool tone);

private:
    // Records from the input that is not looped back, for the leak check.
    void SwitchToOtherInput(SoundCard& card);
    std::string Report(long double level) const;

    Ted1998 ted;
    unsigned short mainVolumePercent = 0;
    unsigned short waveVolumePercent = 0;
    unsigned short inputVolumePercent = 0;
    unsigned int toneFrequency = 0;
    BooleanParameter loopbackToMic;
    BooleanParameter noiseTest;
    BooleanParameter removeTed;
    NumericParameter<int> minPowerdB;
    NumericParameter<int> maxPowerdB;
    NumericParameter<int> mainVolume;
    NumericParameter<int> waveVolume;
    NumericParameter<int> inputVolume;
    NumericParameter<int> noiseLevel;
    StringParameter userPrompt;
    StringParameter removePrompt;
    EnumerationParameter FBTRelay;
    unsigned char* waveData = nullptr;
    unsigned int waveDataLength = 0;
};
