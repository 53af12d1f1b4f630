#pragma once
#include <string>

#include "audio/hardware/Ted1998.h"
#include "parameter/BooleanParameter.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "parameter/StringParameter.h"
#include "test/Test.h"

class SoundCard;

// Plays the 1000 Hz reference tone, records it back through a cable or the test fixture and
// compares the tone with its second harmonic in the same recording: the tone must be loud
// enough, both stereo channels must agree, and the tone must stand far enough above 2000 Hz.
class HarmonicDistortionTest : public Test {
public:
    HarmonicDistortionTest();
    explicit HarmonicDistortionTest(SoundCard* card);
    // The Test part is copied; the parameters and the rest are built afresh, as for a new test.
    HarmonicDistortionTest(const HarmonicDistortionTest& other);
    ~HarmonicDistortionTest() override;

    // Only the Test part is stored.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "HarmonicDistortionTest"; }
    Persistent* CreateCopy() const override { return new HarmonicDistortionTest(*this); }
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    // True on a pass; raises "Insufficient signal power" with the four levels on any failure.
    bool DoRun(const XmlObject& request) override;

    // Tone level in dB of one channel of the recording at `frequency`; writes a debug line.
    virtual void CalculateSignalPower(int stride, int first, unsigned int frequency, long double* result);
    virtual void Setup();
    virtual void Cleanup();

private:
    // Primary (the tone) and secondary (its second harmonic) per channel; 0 until measured.
    struct Levels {
        long double primaryLeft = 0.0L;
        long double secondaryLeft = 0.0L;
        long double primaryRight = 0.0L;
        long double secondaryRight = 0.0L;
    };

    // Records, measures and judges; raises the failure with the report.
    void MeasureTry(SoundCard& card, bool stereo);
    bool JudgeMono(Levels& levels);
    bool JudgeStereo(Levels& levels);
    long double Measure(int stride, int first, unsigned int frequency);
    void ShowLevels(const char* which, long double left);
    void ShowLevels(const char* which, long double left, long double right);
    static std::string Report(const Levels& levels);

    EnumerationParameter RecSrc;
    EnumerationParameter TestRecordingFormat;
    EnumerationParameter FBTRelay;
    StringParameter userPrompt;
    StringParameter removePrompt;
    BooleanParameter removeTed;
    NumericParameter<int> minPowerdB;
    NumericParameter<int> harmonicDistortion;
    NumericParameter<int> channelDiff;
    Ted1998 ted;
    unsigned char* waveData = nullptr;
    unsigned int waveDataLength = 0;
};
