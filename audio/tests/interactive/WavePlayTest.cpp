#include "audio/tests/interactive/WavePlayTest.h"

#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/OutputLevels.h"
#include "audio/tests/interactive/PromptButtons.h"
#include "audio/tests/TestDevice.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<WavePlayTest> WavePlayTestClassRegistrar;

WavePlayTest::WavePlayTest(SoundCard* card, std::string name) : Test(name, card) {
    caption = Translate("Wave play test");
    description = Translate("Test a sound card's ability to play a WAV file");
    interactive = true;
    complete = true;
    localOnly = true;
    singleThread = true;
    fieldtest = true;
}

void WavePlayTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) { Test::ReadAndWrite(stream, dir, 0); }

void WavePlayTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

SoundCard* WavePlayTest::dev() const { return dynamic_cast<SoundCard*>(device); }

void WavePlayTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    savedMaster = card.GetOutputVolume(SoundCard::Master);
    savedWave = card.GetOutputVolume(SoundCard::Wave);
    card.SetOutputVolume(SoundCard::Master, SoundCard::ThreeQuarters);
    card.SetOutputVolume(SoundCard::Wave, SoundCard::ThreeQuarters);
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Wave, false);
    card.WaveOpen();
}

void WavePlayTest::Cleanup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.WaveClose();
    RestoreOutputLevel(card, SoundCard::Master, savedMaster);
    RestoreOutputLevel(card, SoundCard::Wave, savedWave);
}

bool WavePlayTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    SetProgress(25, 100);
    PromptUser(Translate("Are you ready to test the speaker?"), "OK");
    Setup();
    SetProgress(50, 100);
    try {
        card.WavePlay("tones.wav", true);
    } catch (const VokError&) {
        Cleanup();
        throw;
    }
    Cleanup();
    SetProgress(75, 100);
    // A run cancelled by now ends as cancelled; there is nobody left to ask.
    if (IsCanceled()) return true;
    int answer = PromptUser(Translate("Did you hear the waveform playback?"), "Yes", "No", "Cancel");
    if (answer == cancelButton) throw VokError("Cancel", "", "");
    // A host that cancels while the question is open replies with no button; the run then
    // ends as cancelled, not as a playback nobody heard.
    if (IsCanceled()) return true;
    // Only "Yes" passes: an answer that is none of the buttons is no evidence of playback.
    if (answer != yesButton) throw VokError("User could not hear test tone", "", "");
    return true;
}
