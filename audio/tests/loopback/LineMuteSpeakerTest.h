#pragma once
#include <string>

#include "audio/hardware/Ted1998.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "parameter/StringParameter.h"
#include "test/Test.h"

class SoundCard;

// Checks that a cable in the line output mutes the internal speaker: the speaker's signal is
// fed back into the CD, auxiliary or microphone input, and a 1000 Hz reference tone must stay
// below the limit while the loopback cable is plugged in and reach it once the operator has
// removed the cable.
class LineMuteSpeakerTest : public Test {
public:
    // XML name of the relay parameter; this test alone calls it so, not "FBTRelay".
    static constexpr char relayParameterName[] = "FBTSpeakerSet";

    LineMuteSpeakerTest();
    explicit LineMuteSpeakerTest(SoundCard* card);
    // Copies the Test part; the parameters are this object's own, at their defaults.
    LineMuteSpeakerTest(const LineMuteSpeakerTest& other);
    ~LineMuteSpeakerTest() override;

    // Only the Test part is kept.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "LineMuteSpeakerTest"; }
    Persistent* CreateCopy() const override { return new LineMuteSpeakerTest(*this); }
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    // True on a pass; raises "Record failed", "High db value" or "Low db value" after clean-up
    // and, when another try follows, after showing the userPrompt instruction.
    bool DoRun(const XmlObject& request) override;
    // 1000 Hz level of one channel over the first 1500 bytes, recordedChannels interleaved;
    // cuts waveDataLength to them.
    virtual void CalculateSignalPower(int first, long double* result);
    virtual void Setup();
    virtual void Cleanup();
    // The last recording against minPowerdB; fills measurementCaption and shows it.
    virtual bool VerifySignalPower(bool expectMuted);

    const std::string& GetMeasurementCaption() const { return measurementCaption; }

protected:
    Ted1998 ted;
    NumericParameter<int> minPowerdB;
    EnumerationParameter RecSrc;
    EnumerationParameter TestRecordingFormat;
    EnumerationParameter FBTRelay;
    StringParameter userPrompt;
    unsigned short recordedChannels = 2;
    std::string measurementCaption;
    unsigned char* waveData = nullptr;
    unsigned int waveDataLength = 0;

private:
    void CheckMutedThenLive(SoundCard& card, bool stereo);
    void RecordTone(SoundCard& card, bool stereo);
};
