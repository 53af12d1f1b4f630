#pragma once
#include <string>

#include "audio/hardware/Ted1998.h"
#include "parameter/BooleanParameter.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "parameter/StringParameter.h"
#include "test/Test.h"

class SoundCard;

// Plays reference tones of four frequencies out of the sound card, records each back through a
// cable or the test fixture, and requires every level to reach a minimum and all levels of the
// run to stay within an allowed spread. The first frequency that breaks either ends the run.
class FrequencyResponseTest : public Test {
public:
    FrequencyResponseTest();
    explicit FrequencyResponseTest(SoundCard* card);
    // The Test part is copied; the parameters and the rest are built afresh, as for a new test.
    FrequencyResponseTest(const FrequencyResponseTest& other);
    ~FrequencyResponseTest() override;

    // Only the Test part is stored.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "FrequencyResponseTest"; }
    Persistent* CreateCopy() const override { return new FrequencyResponseTest(*this); }
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    // True when every frequency passed; raises VokError at the first that did not.
    bool DoRun(const XmlObject& request) override;

    // Tone level in dB of one channel of the recording at `frequency`.
    virtual void CalculateSignalPower(int stride, int first, unsigned int frequency, long double* result);

    void Setup();
    void Cleanup();
    // Measures the recording and checks the run's levels so far; raises VokError when they fail.
    bool CalculateFrequencyResponse(unsigned int frequency);

private:
    // The failure text to add for the running minimums and spreads, "" when they pass;
    // `dynamicRange` tells which limit was broken.
    std::string MonoVerdict(bool& dynamicRange) const;
    std::string StereoVerdict(bool& dynamicRange) const;
    long double Measure(int stride, int first, unsigned int frequency);
    void TrackLevel(int channel, long double level);

    EnumerationParameter RecSrc;
    EnumerationParameter TestRecordingFormat;
    EnumerationParameter FBTRelay;
    StringParameter userPrompt;
    NumericParameter<int> minPowerdB;
    NumericParameter<int> dynamicPower;
    BooleanParameter extFreq;
    std::string measurementCaption;
    Ted1998 ted;
    long double minLevel[2] = {};
    long double maxLevel[2] = {};
    unsigned int frequencies[5] = {};
    const char* referenceFiles[5] = {};
    unsigned char* waveData = nullptr;
    unsigned int waveDataLength = 0;
};
