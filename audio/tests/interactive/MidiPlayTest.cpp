/*
 * Brings master and synthesizer to a fixed level, plays a MIDI file and turns the operator's
 * answer into the result. DoRun first resolves the device as a sound card, then asks for
 * readiness, hands the sound work to PlayAtTestLevel and asks its question after the levels are
 * back. "Yes" returns true, a cancelled run returns false, and the other outcomes leave as a
 * VokError.
 */
#include "audio/tests/interactive/MidiPlayTest.h"

#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/OutputLevels.h"
#include "audio/tests/interactive/PromptButtons.h"
#include "audio/tests/TestDevice.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<MidiPlayTest> MidiPlayTestClassRegistrar;

namespace {
constexpr unsigned short playbackPercent = 80;
}

MidiPlayTest::MidiPlayTest(SoundCard* card, std::string name) : Test(name, card) {
    caption = Translate("MIDI play test");
    description = Translate("Test a sound card's ability to play a MIDI file");
    interactive = true;
    complete = true;
    localOnly = true;
    singleThread = true;
    fieldtest = true;
}

void MidiPlayTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) { Test::ReadAndWrite(stream, dir, 0); }

void MidiPlayTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

SoundCard* MidiPlayTest::GetSoundCard() const { return dynamic_cast<SoundCard*>(device); }

void MidiPlayTest::PlayAtTestLevel(SoundCard& card) {
    // Both words have to be read before the first SetOutputVolume below, or the test level would
    // be saved as the old one. Each holds two sides, which RestoreOutputLevel takes apart again.
    unsigned int savedMaster = card.GetOutputVolume(SoundCard::Master);
    unsigned int savedSynth = card.GetOutputVolume(SoundCard::Synth);
    card.SetOutputVolume(SoundCard::Master, playbackPercent);
    card.SetOutputVolume(SoundCard::Synth, playbackPercent);
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Synth, false);
    SetProgress(50, 100);
    card.MidiPlay("Zordiag.mid", true);
    RestoreOutputLevel(card, SoundCard::Master, savedMaster);
    RestoreOutputLevel(card, SoundCard::Synth, savedSynth);
}

bool MidiPlayTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    SetProgress(25, 100);
    PromptUser(Translate("Are you ready to test the speaker?"), "OK");
    PlayAtTestLevel(card);
    SetProgress(75, 100);
    bool passed = false;
    // A run cancelled during playback skips the question, and passed stays false.
    if (!IsCanceled()) {
        int answer = PromptUser(Translate("Did you hear the MIDI playback?"), "Yes", "No", "Cancel");
        if (answer == cancelButton) throw VokError("Cancel", "", "");
        passed = answer == yesButton;
    }
    if (passed) return true;
    // Checked again because the run may also be cancelled while the question is open; that must
    // not be reported as a tone the user missed.
    if (IsCanceled()) return false;
    throw VokError("User could not hear test tone", "", "");
}
