#pragma once
#include <string>

#include "audio/tests/interactive/MasterWaveLevels.h"
#include "audio/tests/interactive/VolumeTest.h"

// The volume test of the MIDI playback, playing "Zordiag.mid"; master and wave are turned
// together. Registered for saved components; no device offers it.
class MidiVolumeTest : public VolumeTest {
public:
    MidiVolumeTest() = default;
    MidiVolumeTest(SoundCard* card, std::string name);
    MidiVolumeTest(const MidiVolumeTest& other) = default;
    ~MidiVolumeTest() override = default;

    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "MidiVolumeTest"; }
    Persistent* CreateCopy() const override { return new MidiVolumeTest(*this); }

    void volTestSaveVolume() override;
    void volTestMute() override;
    // The same sides on master, then on wave.
    void volTestAdjustVolume(int left, int right) override;
    void volTestRestoreVolume() override;
    void Play() override;
    void Stop() override {}

private:
    MasterWaveLevels levels;
};
