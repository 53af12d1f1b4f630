#pragma once
#include <string>

#include "audio/tests/interactive/VolumeTest.h"

// The volume test of the main (master) volume, playing "tone.wav".
class MixerVolumeTest : public VolumeTest {
public:
    MixerVolumeTest() = default;
    MixerVolumeTest(SoundCard* card, std::string name);
    MixerVolumeTest(const MixerVolumeTest& other) = default;
    ~MixerVolumeTest() override = default;

    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "MixerVolumeTest"; }
    Persistent* CreateCopy() const override { return new MixerVolumeTest(*this); }

    void volTestSaveVolume() override;
    void volTestMute() override;
    void volTestAdjustVolume(int left, int right) override;
    void volTestRestoreVolume() override;
    // Raises the player's VokError after closing playback.
    void Play() override;
    void Stop() override {}

private:
    unsigned short savedMaster = 0;
};
