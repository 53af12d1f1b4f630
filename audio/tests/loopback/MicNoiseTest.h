#pragma once
#include <string>

#include "parameter/BooleanParameter.h"
#include "parameter/NumericParameter.h"
#include "test/Test.h"

class SoundCard;

// Records four seconds from the microphone (or line-in) at full volume while nothing plays and
// requires a minimum of broadband noise: a connected input always hisses a little, a dead or
// missing one records a flat line.
class MicNoiseTest : public Test {
public:
    MicNoiseTest();
    explicit MicNoiseTest(SoundCard* card);
    // Copies the Test part; the parameters are this object's own, at their defaults.
    MicNoiseTest(const MicNoiseTest& other);
    ~MicNoiseTest() override;

    // Only the Test part is kept.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "MicNoiseTest"; }
    Persistent* CreateCopy() const override { return new MicNoiseTest(*this); }
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    // True on a pass; raises "Record failed" or "Insufficient signal power" after clean-up.
    bool DoRun(const XmlObject& request) override;
    // The recording's noise level against minPowerdB; fills measurementCaption and shows it.
    virtual bool VerifyRMSPower();

    void Setup();
    void Cleanup();
    const std::string& GetMeasurementCaption() const { return measurementCaption; }

protected:
    NumericParameter<int> minPowerdB;
    BooleanParameter lineNoise;
    std::string measurementCaption;
    unsigned char* waveData = nullptr;
    unsigned int waveDataLength = 0;

private:
    void RecordAndJudge(SoundCard& card);
};
