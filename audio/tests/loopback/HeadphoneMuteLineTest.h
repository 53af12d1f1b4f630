#pragma once
#include <string>

#include "audio/hardware/Ted1998.h"
#include "parameter/BooleanParameter.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "test/Test.h"

class SoundCard;

// Checks that an occupied headphone jack mutes the line output: line-out is looped back to
// line-in, and a 1000 Hz reference tone must stay below the limit while the jack is occupied
// and reach it once the jack is freed, by the operator or by the fixture's relays.
class HeadphoneMuteLineTest : public Test {
public:
    HeadphoneMuteLineTest();
    explicit HeadphoneMuteLineTest(SoundCard* card);
    // Copies the Test part; the parameters are this object's own, at their defaults.
    HeadphoneMuteLineTest(const HeadphoneMuteLineTest& other);
    ~HeadphoneMuteLineTest() override;

    // Only the Test part is kept.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "HeadphoneMuteLineTest"; }
    Persistent* CreateCopy() const override { return new HeadphoneMuteLineTest(*this); }
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    // True on a pass; raises "Record failed", "High db value" or "Low db value" after clean-up.
    bool DoRun(const XmlObject& request) override;
    // 1000 Hz level of one channel over the first 1500 bytes; cuts waveDataLength to them.
    virtual void CalculateSignalPower(int stride, int first, long double* result);
    // The last recording against minPowerdB as expectMuted asks; fills measurementCaption and shows it.
    virtual bool VerifySignalPower();

    void Setup();
    void Cleanup();
    const std::string& GetMeasurementCaption() const { return measurementCaption; }

protected:
    NumericParameter<int> minPowerdB;
    EnumerationParameter TestRecordingFormat;
    BooleanParameter fbtAutoMuteHP;
    bool expectMuted = true;
    Ted1998 ted;
    std::string measurementCaption;
    unsigned char* waveData = nullptr;
    unsigned int waveDataLength = 0;

private:
    void CheckMutedThenLive(SoundCard& card, bool stereo);
    void RecordTone(SoundCard& card, bool stereo);
};
