/*
 * Fills in the hooks that VolumeTest::DoRun calls: save, unmute, then adjust and play for each
 * step, and restore at the end. The hooks share the saved words in levels, and each fetches the
 * card anew, so a wrong device raises "Device not found".
 */
#include "audio/tests/interactive/MidiVolumeTest.h"

#include "audio/hardware/SoundCard.h"
#include "common/Translator.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<MidiVolumeTest> MidiVolumeTestClassRegistrar;

MidiVolumeTest::MidiVolumeTest(SoundCard* card, std::string name) : VolumeTest(card, name) {
    caption = Translate("MIDI volume test");
    description = Translate("Test a sound card's ability to adjust MIDI volume");
}

void MidiVolumeTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void MidiVolumeTest::volTestSaveVolume() { levels.Save(Card()); }

void MidiVolumeTest::volTestMute() { levels.Unmute(Card()); }

void MidiVolumeTest::volTestAdjustVolume(int left, int right) { levels.Set(Card(), left, right); }

void MidiVolumeTest::volTestRestoreVolume() { levels.Restore(Card()); }

void MidiVolumeTest::Play() { Card().MidiPlay("Zordiag.mid", true); }
