#pragma once
#include <string>

#include "audio/hardware/SoundCard.h"
#include "audio/hardware/Ted1998.h"
#include "parameter/BooleanParameter.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "parameter/StringParameter.h"
#include "test/Test.h"

// Checks a volume control: plays the 1000 Hz reference tone three times while raising the
// recording input's volume (or the master volume) from a quarter over a half to three quarters,
// and requires the recorded level to reach a minimum first and never to fall afterwards.
class VolumeLoopbackToMicTest : public Test {
public:
    VolumeLoopbackToMicTest();
    explicit VolumeLoopbackToMicTest(SoundCard* card);
    // The Test part is copied; the parameters and the rest are built afresh, as for a new test.
    VolumeLoopbackToMicTest(const VolumeLoopbackToMicTest& other);
    ~VolumeLoopbackToMicTest() override;

    // Only the Test part is stored.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "VolumeLoopbackToMicTest"; }
    Persistent* CreateCopy() const override { return new VolumeLoopbackToMicTest(*this); }
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    // True when every step reached its threshold; raises "Insufficient signal power" otherwise.
    bool DoRun(const XmlObject& request) override;

    // Level in dB of the 1000 Hz tone in one channel of the recording; writes a debug line.
    virtual void CalculateSignalPower(int stride, int first, long double* result);
    virtual void Setup();
    virtual void Cleanup();

private:
    // Sets the step's volume, records and checks the levels against the thresholds, which
    // then become the levels' whole-number parts.
    void MeasureStep(SoundCard& card, SoundCard::Volume step, bool stereo, long double threshold[2]);
    long double Measure(int stride, int first);

    Ted1998 ted;
    EnumerationParameter RecSrc;
    EnumerationParameter TestRecordingFormat;
    EnumerationParameter FBTRelay;
    StringParameter userPrompt;
    StringParameter removePrompt;
    NumericParameter<int> minPowerdB;
    BooleanParameter masterVolume;
    BooleanParameter removeTed;
    unsigned int recordInput = 0;
    unsigned char* waveData = nullptr;
    unsigned int waveDataLength = 0;
};
