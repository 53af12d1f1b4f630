/*
 * Fills in the steps of VolumeTest for the wave volume by passing the card to one shared `levels`
 * object. What volTestSaveVolume stores there is what volTestRestoreVolume puts back, so saving
 * has to come before the first adjustment and restoring after the last.
 */
#include "audio/tests/interactive/WaveVolumeTest.h"

#include "audio/hardware/SoundCard.h"
#include "common/Translator.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<WaveVolumeTest> WaveVolumeTestClassRegistrar;

WaveVolumeTest::WaveVolumeTest(SoundCard* card, std::string name) : VolumeTest(card, name) {
    caption = Translate("Wave volume test");
    description = Translate("Test a sound card's ability to adjust wave volume");
}

void WaveVolumeTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void WaveVolumeTest::volTestSaveVolume() { levels.Save(Card()); }

void WaveVolumeTest::volTestMute() { levels.Unmute(Card()); }

void WaveVolumeTest::volTestAdjustVolume(int left, int right) { levels.Set(Card(), left, right); }

void WaveVolumeTest::volTestRestoreVolume() { levels.Restore(Card()); }

void WaveVolumeTest::Play() { PlayWaveFile("tone.wav"); }
