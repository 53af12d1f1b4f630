#pragma once
#include <string>

#include "audio/tests/interactive/MasterWaveLevels.h"
#include "audio/tests/interactive/VolumeTest.h"

// The volume test of the wave volume, playing "tone.wav"; master and wave are turned together.
class WaveVolumeTest : public VolumeTest {
public:
    WaveVolumeTest() = default;
    WaveVolumeTest(SoundCard* card, std::string name);
    WaveVolumeTest(const WaveVolumeTest& other) = default;
    ~WaveVolumeTest() override = default;

    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "WaveVolumeTest"; }
    Persistent* CreateCopy() const override { return new WaveVolumeTest(*this); }

    void volTestSaveVolume() override;
    void volTestMute() override;
    // The same sides on master, then on wave.
    void volTestAdjustVolume(int left, int right) override;
    void volTestRestoreVolume() override;
    // Raises the player's VokError after closing playback.
    void Play() override;
    void Stop() override {}

private:
    MasterWaveLevels levels;
};
