#include "audio/tests/interactive/RandomToneTest.h"

#include <chrono>
#include <vector>

#include "audio/component/SystemSpeaker.h"
#include "audio/component/audioxml.h"
#include "audio/tests/TestDevice.h"
#include "common/Persist.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/cRandomNumber.h"
#include "core/ClassRegistrar.h"
#include "test/RunCancelMark.h"

ClassRegistrar<RandomToneTest> RandomToneTestClassRegistrar;

namespace {

constexpr int maxBeeps = 6;
constexpr unsigned int beepMilliseconds = 500;
// A beep and its pause: the slot that a beep not sounded is padded with.
constexpr unsigned int beepSlotMilliseconds = 2 * beepMilliseconds;

// "1" to "6", then "Cancel" at the position maxBeeps.
std::vector<std::string> CountButtons() {
    std::vector<std::string> buttons;
    for (int count = 1; count <= maxBeeps; ++count) buttons.push_back(std::to_string(count));
    buttons.push_back("Cancel");
    return buttons;
}

}  // namespace

RandomToneTest::RandomToneTest(SystemSpeaker* speaker) : ToneTest(speaker, audioxml::randomToneTest) {
    caption = Translate("Random tone test");
    description = Translate("Tests the internal speaker by generating random tones");
}

void RandomToneTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    ToneTest::ReadAndWrite(stream, dir, 0);
    // On reading, this second value overwrites the one ToneTest has just put in the same member;
    // without it, whatever follows in the stream would be read from the wrong place.
    Persist(stream, dir, frequency);
}

void RandomToneTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void RandomToneTest::SoundBeeps(SystemSpeaker& speaker, int count) {
    using std::chrono::milliseconds;
    // A cancel ends the beeps where they are, the speaker switched off; nobody counts them then.
    for (int beep = 0; beep < count; ++beep) {
        speaker.pctone(frequency);
        const bool sounded = RunCancelMark::Sleep(milliseconds(beepMilliseconds));
        speaker.pctone(0);
        if (!sounded || !RunCancelMark::Sleep(milliseconds(beepMilliseconds))) return;
    }
    for (int silent = count; silent < maxBeeps; ++silent)
        if (!RunCancelMark::Sleep(milliseconds(beepSlotMilliseconds))) return;
}

bool RandomToneTest::DoRun(const XmlObject& command) {
    SystemSpeaker& speaker = DeviceUnderTest<SystemSpeaker>(*this);
    SetFrequency(command);
    cRandomNumber random(RAND_FR_CLOCK);
    PromptUser(Translate("Prepare to count the number of speaker beeps"), "OK");
    int count = random.GetRandomNumber(maxBeeps - 1) + 1;
    SoundBeeps(speaker, count);

    bool passed = false;
    if (!IsCanceled()) {
        std::vector<std::string> buttons = CountButtons();
        int answer =
            PromptUser(Translate("How many beeps did you hear?"), buttons, "button", promptWidth, promptHeight);
        if (answer == maxBeeps) throw VokError("Cancel", "", "");
        passed = answer + 1 == count;
    }
    if (passed) return true;
    throw VokError("User could not hear test tone", "", "");
}
