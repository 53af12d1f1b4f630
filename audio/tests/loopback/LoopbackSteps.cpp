#include "audio/tests/loopback/LoopbackSteps.h"

#include <vector>

#include "audio/hardware/SoundCard.h"
#include "common/Translator.h"
#include "test/Test.h"

namespace loopback {

SoundCard& LoopbackCard(const Test& test) {
    SoundCard* card = dynamic_cast<SoundCard*>(test.GetDevice());
    if (!card) throw VokError("Device not found", test.GetName(), "");
    return *card;
}

void RecordLoopback(SoundCard& card, int milliseconds, bool stereo, unsigned char*& data, unsigned int& length) {
    card.WaveRecord(recordingFile, milliseconds, stereo);
    // The card's interface predates const; it only reads the name.
    std::vector<char> file(recordingFile, recordingFile + sizeof recordingFile);
    if (!card.FillWaveDataPtr(&data, &length, file.data())) throw VokError("Record failed", "", "");
}

void PlayAndRecord(SoundCard& card, const std::string& toneFile, int milliseconds, bool stereo,
                   unsigned char*& data, unsigned int& length) {
    card.WavePlay(toneFile, false);
    RecordLoopback(card, milliseconds, stereo, data, length);
}

bool AnotherTryFollows(const Test& test) { return test.GetCurrentTry() <= test.GetRetries(); }

void PromptBeforeRetry(Test& test, const std::string& instruction) {
    if (!AnotherTryFollows(test)) return;
    test.PromptUser(instruction, Translate("OK"), "", "", "");
}

}  // namespace loopback
