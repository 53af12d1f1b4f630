#pragma once
#include <string>

#include "audio/tests/interactive/channelinfo.h"
#include "common/XmlObject.h"
#include "parameter/BooleanParameter.h"
#include "test/Test.h"

class SoundCard;

// Plays a sound at four rising levels on the left channel, the right, then both, and asks
// after each sequence whether the volume rose. Derived tests choose the outputs they turn and
// the sound they play through the hooks.
class VolumeTest : public Test {
public:
    VolumeTest() = default;
    VolumeTest(SoundCard* card, std::string name);
    // The copy's parameter list names the copy's own parameters.
    VolumeTest(const VolumeTest& other);
    ~VolumeTest() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    bool LocksDevice() const override { return true; }
    void SetParameters() override;
    bool DoRun(const XmlObject& command) override;

    // Null when the device is not a sound card.
    virtual SoundCard* dev() const;
    virtual void volTestSaveVolume() = 0;
    virtual void volTestMute() = 0;
    virtual void volTestAdjustVolume(int left, int right) = 0;
    virtual void volTestRestoreVolume() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;

protected:
    // The sound card the hooks act on; "Device not found" when the device is not one.
    SoundCard& Card() const;
    // Plays a WAV file between opening and closing playback; a VokError of the player passes
    // on after playback is closed.
    void PlayWaveFile(const std::string& file);

    BooleanParameter leftChannel;
    BooleanParameter rightChannel;
    BooleanParameter multiChannel;

private:
    // Left, right and both, each enabled by its parameter's current value.
    void BuildSequences(channelinfo (&sequences)[3]) const;
    // Steps the level up on the sequence's sides and asks; raises the sequence's failure on "No";
    // false when the run was cancelled while the question was open.
    bool RunSequence(const channelinfo& sequence, unsigned int percent);
    void ListParameters();
};
