#include "audio/tests/interactive/ToneTest.h"

#include <chrono>
#include <climits>
#include <utility>
#include <cstdlib>

#include "audio/component/SystemSpeaker.h"
#include "audio/component/audioxml.h"
#include "audio/tests/interactive/PromptButtons.h"
#include "audio/tests/TestDevice.h"
#include "common/Persist.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"
#include "test/RunCancelMark.h"

ClassRegistrar<ToneTest> ToneTestClassRegistrar;

namespace {

// A run without a frequency sounds this, not the advertised default.
constexpr int unsetFrequency = 900;
constexpr int toneMilliseconds = 2000;

// What the host is told the frequency may be; only advertised, never enforced.
constexpr int advertisedMinimum = 300;
constexpr int advertisedMaximum = 5000;
constexpr int advertisedDefault = 700;

// atoi's reading (blanks skipped, stops at the first non-digit, 0 without a number), with
// out-of-range numbers saturated instead of undefined.
int LeadingNumber(const std::string& text) {
    // Where long is wider than int, the two checks do the clamping, so "99999999999" becomes
    // INT_MAX; where both have 32 bits, strtol itself already stops at the limits.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

ToneTest::ToneTest(SystemSpeaker* speaker, std::string name) : Test(name, speaker) {
    caption = Translate("Continuous tone test");
    description = Translate("Tests the internal speaker by generating a continuous tone");
    interactive = true;
    localOnly = true;
    singleThread = true;
    fieldtest = true;
}

void ToneTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
    // The same call serves reading and writing, so its place after Test's data is part of the
    // saved format.
    Persist(stream, dir, frequency);
}

void ToneTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

SystemSpeaker* ToneTest::GetSystemSpeaker() const { return dynamic_cast<SystemSpeaker*>(device); }

void ToneTest::SetFrequency(const XmlObject& command) {
    if (!command.FindAttribute(audioxml::frequency)) {
        frequency = unsetFrequency;
        return;
    }
    // The 900 Hz fallback applies only to a missing attribute: "440Hz" gives 440, while "abc"
    // gives 0 and therefore a silent run.
    frequency = LeadingNumber(command.GetAttributeValue(audioxml::frequency, ""));
}

XmlObject ToneTest::GetXmlElement() {
    XmlObject element = Test::GetXmlElement();
    XmlObject parameter;
    parameter.SetTag(xmldef::parameter);
    parameter.SetAttribute(xmldef::name, audioxml::frequency);
    parameter.SetAttribute(xmldef::caption, Translate("frequency"));
    parameter.SetAttribute(xmldef::description, Translate("Tone frequency (hz)"));
    parameter.SetAttribute(xmldef::type, xmldef::int_x);
    parameter.SetAttribute(xmldef::min, advertisedMinimum);
    parameter.SetAttribute(xmldef::max, advertisedMaximum);
    parameter.SetAttribute(xmldef::defaultValue, advertisedDefault);
    element.AddObject(std::move(parameter));
    return element;
}

bool ToneTest::DoRun(const XmlObject& command) {
    SystemSpeaker& speaker = DeviceUnderTest<SystemSpeaker>(*this);
    SetFrequency(command);
    PromptUser(Translate("Are you ready to test the speaker?"), "OK");
    speaker.pctone(frequency);
    // A cancel cuts the tone short: the operator who pressed Ctrl-C is not kept listening.
    RunCancelMark::Sleep(std::chrono::milliseconds(toneMilliseconds));
    speaker.pctone(0);

    bool passed = false;
    if (!IsCanceled()) {
        int answer = PromptUser(Translate("Did you hear a tone?"), "Yes", "No", "Cancel");
        if (answer == cancelButton) throw VokError("Cancel", "", "");
        passed = answer == yesButton;
    }
    if (passed) return true;
    if (IsCanceled()) return false;
    throw VokError("User could not hear test tone", "", "");
}
