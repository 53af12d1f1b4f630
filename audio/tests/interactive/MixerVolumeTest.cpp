/*
 * Supplies VolumeTest's hooks for the master output alone, with savedMaster carrying the old level
 * from the save hook to the restore hook. Only master is turned, so the wave output's own level
 * still affects what is heard.
 */
#include "audio/tests/interactive/MixerVolumeTest.h"

#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/OutputLevels.h"
#include "common/Translator.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<MixerVolumeTest> MixerVolumeTestClassRegistrar;

MixerVolumeTest::MixerVolumeTest(SoundCard* card, std::string name) : VolumeTest(card, name) {
    caption = Translate("Mixer volume test");
    description = Translate("Test a sound card's ability to adjust main volume");
    // Must stay in the body: VolumeTest's constructor has already set this to true.
    fieldtest = false;
}

void MixerVolumeTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void MixerVolumeTest::volTestSaveVolume() { savedMaster = Card().GetOutputVolume(SoundCard::Master); }

// Passes false, so the hook clears the mute in spite of its name.
void MixerVolumeTest::volTestMute() { Card().SetMute(SoundCard::Master, false); }

void MixerVolumeTest::volTestAdjustVolume(int left, int right) {
    Card().SetOutputVolume(SoundCard::Master, static_cast<unsigned short>(left), static_cast<unsigned short>(right));
}

void MixerVolumeTest::volTestRestoreVolume() { RestoreOutputLevel(Card(), SoundCard::Master, savedMaster); }

void MixerVolumeTest::Play() { PlayWaveFile("tone.wav"); }
