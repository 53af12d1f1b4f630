#pragma once
#include <string>

#include "audio/hardware/Ted1998.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "test/Test.h"

class SoundCard;

// Compares the two stereo channels of a loopback to line-in: a 1000 Hz reference tone is played
// twice with one output side open at a time, and each recording must carry enough tone in the
// channel opposite the open side; those two levels must balance, and the two channels of each
// recording must stay within the crosstalk limit of each other.
class FidelityCrosstalkTest : public Test {
public:
    FidelityCrosstalkTest();
    explicit FidelityCrosstalkTest(SoundCard* card);
    // Copies the Test part; the parameters are this object's own, at their defaults.
    FidelityCrosstalkTest(const FidelityCrosstalkTest& other);
    ~FidelityCrosstalkTest() override;

    // Only the Test part is kept.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "FidelityCrosstalkTest"; }
    Persistent* CreateCopy() const override { return new FidelityCrosstalkTest(*this); }
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    // True on a pass. "Record failed" and "Insufficient signal power" come after clean-up;
    // so do "Low db value" (balance) and "High db value" (crosstalk), which are judged after it.
    bool DoRun(const XmlObject& request) override;
    // 1000 Hz level of one channel (first 0 left, 1 right) of the stereo recording.
    virtual void CalculateSignalPower(int first, long double* result);

    void Setup();
    void Cleanup();

protected:
    Ted1998 ted;
    NumericParameter<int> minPowerdB;
    NumericParameter<int> balance;
    NumericParameter<int> crosstalk;
    EnumerationParameter FBTRelay;
    unsigned char* waveData = nullptr;
    unsigned int waveDataLength = 0;

private:
    struct ChannelLevels {
        long double left = 0.0L;
        long double right = 0.0L;
    };

    ChannelLevels RecordOneSide(SoundCard& card, unsigned short leftPercent, unsigned short rightPercent);
    // Shows both levels and requires `tested`, the channel opposite the open side, to reach minPowerdB.
    void JudgeTestedChannel(const ChannelLevels& levels, long double tested, const char* debugName, const char* side);
    void CheckBalance(long double fromLeft, long double fromRight) const;
    void CheckCrosstalk(const ChannelLevels& leftOpen, const ChannelLevels& rightOpen) const;
};
