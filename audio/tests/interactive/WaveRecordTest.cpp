/*
 * Checks recording with the operator's help. DoRun prompts, reads the master and wave levels into
 * locals, lets PrepareMixer set the mixer and open playback, records, and then hands the levels to
 * PlayBackAndAsk. That method closes playback and puts both levels back before it asks its
 * question, so the outputs are already restored while the operator decides. Its bool, together
 * with IsCanceled, decides how DoRun ends.
 */
#include "audio/tests/interactive/WaveRecordTest.h"

#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/OutputLevels.h"
#include "audio/tests/interactive/PromptButtons.h"
#include "audio/tests/TestDevice.h"
#include "common/RecordingFile.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<WaveRecordTest> WaveRecordTestClassRegistrar;

namespace {
constexpr auto& recordingFile = recordingFileName;
constexpr int recordingMilliseconds = 5000;
}  // namespace

WaveRecordTest::WaveRecordTest(SoundCard* card, std::string name) : Test(name, card) {
    caption = Translate("Wave record test");
    description = Translate("Test a sound card's ability to record a WAV file");
    interactive = true;
    complete = true;
    localOnly = true;
    singleThread = true;
}

void WaveRecordTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) { Test::ReadAndWrite(stream, dir, 0); }

void WaveRecordTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

SoundCard* WaveRecordTest::dev() const { return dynamic_cast<SoundCard*>(device); }

void WaveRecordTest::PrepareMixer(SoundCard& card) {
    card.SetInputLine(SoundCard::Mic);
    card.SetOutputVolume(SoundCard::Master, SoundCard::ThreeQuarters);
    card.SetOutputVolume(SoundCard::Wave, SoundCard::ThreeQuarters);
    card.SetInputVolume(SoundCard::Mic, SoundCard::ThreeQuarters);
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Wave, false);
    card.WaveOpen();
}

// False covers both a cancelled run and an answer other than "Yes"; DoRun tells the two apart by
// asking IsCanceled again.
bool WaveRecordTest::PlayBackAndAsk(SoundCard& card, unsigned int savedMaster, unsigned int savedWave) {
    PromptUser(Translate("Prepare to listen to the playback"), "OK");
    card.WavePlay(recordingFile, true);
    card.WaveClose();
    RestoreOutputLevel(card, SoundCard::Master, savedMaster);
    RestoreOutputLevel(card, SoundCard::Wave, savedWave);
    if (IsCanceled()) return false;
    int answer = PromptUser(Translate("Did you hear the recording?"), "Yes", "No", "Cancel");
    if (answer == cancelButton) throw VokError("Cancel", "", "");
    return answer == yesButton;
}

bool WaveRecordTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    PromptUser(Translate("Connect the microphone, press OK, and record for five seconds."), "OK");
    // Both levels must be read before PrepareMixer overwrites them with three quarters, since
    // these locals are what gets restored later.
    unsigned int savedMaster = card.GetOutputVolume(SoundCard::Master);
    unsigned int savedWave = card.GetOutputVolume(SoundCard::Wave);
    PrepareMixer(card);
    // On a card that cannot record this raises "Function not implemented" and the run ends here.
    card.WaveRecord(recordingFile, recordingMilliseconds, false);
    bool passed = PlayBackAndAsk(card, savedMaster, savedWave);
    if (passed) return true;
    // A cancelled run ends with a plain false; a "No" in a run that is still going becomes the
    // VokError below.
    if (IsCanceled()) return false;
    throw VokError("User could not hear test tone", "", "");
}
