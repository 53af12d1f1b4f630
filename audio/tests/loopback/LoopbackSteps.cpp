/*
 * Carries out steps the loopback tests share: turning option names into captions, card inputs and
 * relay words, recording into one common file, and putting the card back. Lookups walk small
 * tables and take the first match; a miss returns false or, for captions, falls back to the option
 * name. PlayAndRecord goes through Record, which hands the samples over through its reference
 * arguments and turns a failed fetch into a VokError.
 */
#include "audio/tests/loopback/LoopbackSteps.h"

#include <cstring>
#include <vector>

#include "audio/component/audioxml.h"
#include "audio/hardware/Ted1998.h"
#include "common/Translator.h"
#include "parameter/BooleanParameter.h"
#include "parameter/EnumerationParameter.h"
#include "parameter/NumericParameter.h"
#include "parameter/StringParameter.h"
#include "test/Test.h"

namespace loopbacksteps {

namespace {

struct OptionCaption {
    const char* option;
    const char* caption;
};

// One caption per option name, whichever test offers the option.
constexpr OptionCaption optionCaptions[] = {
    {audioxml::SelectMic, "Mic"},
    {audioxml::SelectLine, "Line"},
    {audioxml::SelectCD, "CD"},
    {audioxml::SelectAux, "Aux"},
    {audioxml::SelectMono, "Mono"},
    {audioxml::SelectStereo, "Stereo"},
    {audioxml::SelectNA, "N/A"},
    {audioxml::SelectSpeaker, "Speaker"},
    {audioxml::SelectHeadphone, "Headphone"},
    {audioxml::SelectHpLoCombo, "HpLoCombo"},
    {audioxml::SelectAutoMuteHP, "AutoMuteHP"},
    {audioxml::SelectBoth, "Both"},
};

struct OptionInput {
    const char* option;
    SoundCard::Input input;
};

constexpr OptionInput optionInputs[] = {
    {audioxml::SelectMic, SoundCard::Mic},
    {audioxml::SelectLine, SoundCard::Line},
    {audioxml::SelectCD, SoundCard::Input::CD},
    {audioxml::SelectAux, SoundCard::Aux},
};

// An option without an entry gets its own translated name as caption. The search uses strcmp
// because both sides are plain pointers, and == would compare addresses.
std::string CaptionOf(const char* option) {
    for (const OptionCaption& entry : optionCaptions)
        if (std::strcmp(entry.option, option) == 0) return Translate(entry.caption);
    return Translate(option);
}

}  // namespace

bool WriteRelay(Ted1998& ted, const std::string& option, std::initializer_list<RelaySetting> table) {
    for (const RelaySetting& setting : table) {
        if (option != setting.option) continue;
        ted.TedOutport(relayRegister, setting.word);
        return true;
    }
    return false;
}

bool InputOfOption(const std::string& option, SoundCard::Input& input) {
    for (const OptionInput& entry : optionInputs) {
        if (option != entry.option) continue;
        input = entry.input;
        return true;
    }
    return false;
}

bool IsStereo(const EnumerationParameter& format) { return format.GetValue() == audioxml::SelectStereo; }

void Configure(EnumerationParameter& parameter, const char* name, const char* caption, const char* defaultValue,
               std::initializer_list<const char*> options) {
    parameter.Set(name, Translate(caption), Translate(caption), defaultValue);
    // Set has already renewed name, captions and default by now; only the options are skipped on
    // later calls. Without this return a second set-up would turn three options into six.
    if (!parameter.GetOptions().empty()) return;
    for (const char* option : options) {
        std::string optionCaption = CaptionOf(option);
        parameter.AddOption(option, optionCaption, optionCaption);
    }
}

void RestoreAfterToneMeasurement(SoundCard& card, Ted1998& ted, const std::string& relayOption) {
    card.WaveClose();
    // The headphone word is 0x00, so the register is at rest already. Any other option gets the
    // write, even one a WriteRelay table would skip.
    if (relayOption != audioxml::SelectHeadphone) ted.TedOutport(relayRegister, 0);
    card.SetInputLine(SoundCard::Mic);
    card.SetMute(SoundCard::Line, true);
    card.SetMute(SoundCard::Input::CD, true);
    card.SetMute(SoundCard::Mic, false);
    card.SetMute(outputFour, true);
    card.SetOutputVolume(SoundCard::Master, SoundCard::Half);
    card.SetOutputVolume(SoundCard::Wave, SoundCard::Half);
    card.SetOutputVolume(outputFour, SoundCard::Half);
    card.SetInputVolume(SoundCard::Line, SoundCard::Half);
}

void PlayAndRecord(SoundCard& card, const char* toneFile, int milliseconds, bool stereo, unsigned char*& data,
                   unsigned int& length) {
    // The call does not wait for the tone to end, so Record captures it while it plays; waiting
    // would leave only what follows the tone.
    card.WavePlay(toneFile, false);
    Record(card, milliseconds, stereo, data, length);
}

void Record(SoundCard& card, int milliseconds, bool stereo, unsigned char*& data, unsigned int& length) {
    card.WaveRecord(recordingFile, milliseconds, stereo);
    // The card's fetch takes a writable name; it never keeps it.
    std::vector<char> file(recordingFile, recordingFile + sizeof recordingFile);
    // data and length are the caller's own variables, filled in place. The name copy includes the
    // terminating null, since sizeof counts it.
    if (!card.FillWaveDataPtr(&data, &length, file.data())) throw VokError("Record failed", "", "");
}

// With 2 retries, tries 1 and 2 give true and try 3 gives false; a cancelled run gives false on
// any try.
bool AnotherTryFollows(const Test& test) { return test.GetCurrentTry() <= test.GetRetries() && !test.IsCanceled(); }

void ShowNotice(Test& test, const std::string& text) { test.PromptUser(text, Translate("OK"), "", "", ""); }

}  // namespace loopbacksteps
