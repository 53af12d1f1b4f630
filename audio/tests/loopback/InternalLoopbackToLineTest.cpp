/*
 * Measures how loud a played tone comes back through one input and, on request, how much of it
 * shows up on the other. DoRun copies the volume parameters into members, Setup routes the mixer
 * from them and from loopbackToMic, and RunIntLoopbackToLineTest records into waveData and has
 * VerifySignalPower judge it. Failures travel as VokError rather than as a false result, so a
 * normal return means a pass. The leak check reuses the open device and the volumes from Setup and
 * changes only the routing.
 */
#include "audio/tests/loopback/InternalLoopbackToLineTest.h"

#include <initializer_list>
#include <sstream>

#include "audio/component/audioxml.h"
#include "audio/hardware/SoundCard.h"
#include "audio/tests/TestDevice.h"
#include "audio/tests/loopback/LoopbackSteps.h"
#include "audio/tests/loopback/signal/SignalPower.h"
#include "common/Debug.h"
#include "common/StringUtils.h"
#include "common/Translator.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<InternalLoopbackToLineTest> InternalLoopbackToLineTestClassRegistrar;

namespace {

// A whole second of mono: the tone is judged against a window, not just for being there.
constexpr int recordingMilliseconds = 1000;
// The tone of the reference file "940M208L.WAV".
constexpr unsigned int referenceHz = 940;

// printf has no place for long double in "%3.2f"; two decimals survive the narrowing.
double Printable(long double level) { return static_cast<double>(level); }

// The volumes are configured with a range of 0 to 100, so narrowing to unsigned short loses
// nothing.
unsigned short Percent(const NumericParameter<int>& volume) { return static_cast<unsigned short>(volume.GetValue()); }

}  // namespace

InternalLoopbackToLineTest::InternalLoopbackToLineTest() : InternalLoopbackToLineTest(nullptr) {}

InternalLoopbackToLineTest::InternalLoopbackToLineTest(SoundCard* card)
    : Test(audioxml::internalLoopbackToLineTest, card) {
    // During construction a virtual call stops at this class, so a derived class's own
    // SetParameters is not run from here.
    SetParameters();
}

InternalLoopbackToLineTest::InternalLoopbackToLineTest(const InternalLoopbackToLineTest& other) : Test(other) {
    // The copied list points at the other test's parameters.
    parameters = ParameterList();
    SetParameters();
}

InternalLoopbackToLineTest::~InternalLoopbackToLineTest() = default;

// The version argument is ignored and 0 handed on, which keeps reading and writing on the same
// layout.
void InternalLoopbackToLineTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
}

void InternalLoopbackToLineTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

// Expects an empty parameter list, since it adds every parameter again; the copy constructor
// clears the list for that reason.
void InternalLoopbackToLineTest::SetParameters() {
    toneFrequency = referenceHz;
    caption = Translate("Internal loopback to line test");
    description = Translate("Tests the audio internal loopback to line");
    interactive = complete = singleThread = true;
    requiresMedia = requiresEquipment = requiresWindow = quick = localOnly = fieldtest = false;
    waveData = nullptr;

    using namespace audioxml;
    loopbacksteps::Configure(loopbackToMic, audioxml::loopbackToMic, "LpbkToMic", true);
    loopbacksteps::Configure(noiseTest, audioxml::noiseTest, "NoiseTest", false);
    loopbacksteps::Configure(minPowerdB, audioxml::minPowerdB, "MinPowerdB", 60, 0, 160);
    loopbacksteps::Configure(maxPowerdB, audioxml::maxPowerdB, "MaxPowerdB", 140, 0, 160);
    loopbacksteps::Configure(mainVolume, audioxml::mainVolume, "Main volume", 75, 0, 100);
    loopbacksteps::Configure(waveVolume, audioxml::waveVolume, "Wave volume", 75, 0, 100);
    loopbacksteps::Configure(inputVolume, audioxml::inputVolume, "Input volume", 75, 0, 100);
    loopbacksteps::Configure(noiseLevel, audioxml::noiseLevel, "NoiseLevel", 2, 0, 160);
    loopbacksteps::Configure(userPrompt, audioxml::userPrompt, "User Prompt", "Connect the equipment appropriately");
    loopbacksteps::Configure(removeTed, audioxml::removeTed, "Remove ted", false);
    loopbacksteps::Configure(removePrompt, audioxml::removePrompt, "Remove prompt", "Disconnect the TED from the unit");
    loopbacksteps::Configure(FBTRelay, audioxml::FBTRelay, "FBTRelay", SelectNA, {SelectNA, SelectHpLoCombo});
    // The list receives addresses of members, so it is valid only for this object and as long as
    // it lives.
    for (Parameter* parameter : std::initializer_list<Parameter*>{&loopbackToMic, &noiseTest, &minPowerdB, &maxPowerdB,
                                                                  &mainVolume, &waveVolume, &inputVolume, &noiseLevel,
                                                                  &userPrompt, &removeTed, &removePrompt, &FBTRelay})
        AddParameter(parameter);
}

bool InternalLoopbackToLineTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    // Setup reads these copies, not the parameters, so they must be filled before it is called.
    mainVolumePercent = Percent(mainVolume);
    waveVolumePercent = Percent(waveVolume);
    inputVolumePercent = Percent(inputVolume);
    Setup();
    // A local copy, because the helper takes a pointer to the text and needs it to last for the
    // whole call.
    std::string retryText = userPrompt.GetValue();
    loopbacksteps::MeasureOrCleanUpAndOfferRetry(
        *this,
        [&] {
            // The result can be ignored: a failed verdict throws. The leak check is thus reached
            // only after the tone has been measured inside its window, so quiet on the other input
            // cannot come from a tone that was never played.
            RunIntLoopbackToLineTest(true);
            if (!noiseTest.GetValue()) return;
            SwitchToOtherInput(card);
            RunIntLoopbackToLineTest(false);
        },
        [&] { Cleanup(); }, &retryText);
    Cleanup();
    // Comes after Cleanup, so the operator is asked to disconnect only when the wave device is
    // closed. A failed run has thrown before this point.
    if (removeTed.GetValue()) loopbacksteps::ShowNotice(*this, removePrompt.GetValue());
    return true;
}

// Turns the choice made in Setup around: with loopbackToMic set it mutes the microphone and
// records from line-in, otherwise the reverse. Volumes and the open wave device stay as they are.
void InternalLoopbackToLineTest::SwitchToOtherInput(SoundCard& card) {
    if (!loopbackToMic.GetValue()) {
        card.SetInputLine(SoundCard::Mic);
        card.SetMute(SoundCard::Line, true);
        card.SetMute(SoundCard::Mic, false);
        return;
    }
    card.SetMute(SoundCard::Mic, true);
    card.SetMute(SoundCard::Line, false);
    card.SetInputLine(SoundCard::Line);
}

// Both runs play the same tone and record in mono; the flag affects only how the result is judged.
bool InternalLoopbackToLineTest::RunIntLoopbackToLineTest(bool tone) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    loopbacksteps::PlayAndRecord(card, loopbacksteps::tone940File, recordingMilliseconds, false, waveData,
                                 waveDataLength);
    return VerifySignalPower(tone);
}

bool InternalLoopbackToLineTest::VerifySignalPower(bool tone) {
    bool toMic = loopbackToMic.GetValue();
    std::string noiseMessage = Translate(toMic ? "High noise signal on microphone" : "High noise signal on line-in");
    std::string weakMessage =
        Translate(toMic ? "Insufficient signal power on microphone" : "Insufficient signal power on line-in");
    // Stride 1 from sample 0 covers the mono recording, whose full length is handed over.
    long double level = signalpower::ToneLevel(waveData, waveDataLength, 1, 0, toneFrequency);
    // Shown before the verdict, so the reading is visible even when the run fails. A level of
    // 75.456 appears as 75.46. The translated strings are temporaries that live until the whole
    // call ends, which keeps their c_str pointers valid.
    SetOperationCaption(strprintf("%s: %3.2f  %s: %d", Translate("dB").c_str(), Printable(level),
                                  Translate("NoiseLevel").c_str(), noiseLevel.GetValue()));
    SetProgress(50, 100);
    bool failed = false;
    if (tone) {
        // The lower limit belongs to the window and the upper one does not: with the defaults 60
        // and 140, a level of 60 passes, while 59.9 and 140 both fail.
        failed = level >= maxPowerdB.GetValue() || level < minPowerdB.GetValue();
        dbgprintf("1SignalStatus=%d\n", 1);
    } else {
        // Here the limit itself still passes: with the default of 2, a level of 2 is accepted and
        // 2.1 fails.
        failed = level > noiseLevel.GetValue();
        dbgprintf("2SignalStatus=%d\n", 0);
    }
    dbgprintf("3SignalStatus=%d\n", failed ? 0 : 1);
    std::string report = Report(level);
    // The report goes in as an argument, so a percent sign in translated text is not read as a
    // format.
    dbgprintf("%s", report.c_str());
    if (failed) throw VokError(tone ? weakMessage : noiseMessage, report, "");
    return true;
}

// Streams the level with the default six significant digits, so 75.45678 reads 75.4568 here but
// 75.46 in the caption. The tone's window is listed for the leak run too, although only the noise
// level decides there.
std::string InternalLoopbackToLineTest::Report(long double level) const {
    std::ostringstream report;
    report << "<br>"
           << "\n"
           << "Expected : " << minPowerdB.GetValue() << "dB - " << maxPowerdB.GetValue() << "dB   <br>"
           << "\n"
           << "Measured : " << level << "dB   <br>"
           << "\n"
           << Translate("NoiseLevel") << ": " << noiseLevel.GetValue() << "dB   <br>"
           << "\n";
    return report.str();
}

void InternalLoopbackToLineTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    // Only the looped-back input gets the configured input volume. Looping to the microphone
    // leaves line-in unmuted as well, while looping to line-in mutes the microphone.
    if (loopbackToMic.GetValue()) {
        card.SetInputLine(SoundCard::Mic);
        card.SetMute(SoundCard::Mic, false);
        card.SetMute(SoundCard::Line, false);
        card.SetInputVolume(SoundCard::Mic, inputVolumePercent);
    } else {
        card.SetInputLine(SoundCard::Line);
        card.SetMute(SoundCard::Line, false);
        card.SetMute(SoundCard::Mic, true);
        card.SetInputVolume(SoundCard::Line, inputVolumePercent);
    }
    card.SetOutputVolume(SoundCard::Master, mainVolumePercent);
    card.SetOutputVolume(SoundCard::Wave, waveVolumePercent);
    card.SetOutputVolume(loopbacksteps::outputFour, SoundCard::Half);
    for (SoundCard::Output output :
         {SoundCard::Master, loopbacksteps::outputFour, SoundCard::Wave, loopbacksteps::outputFour})
        card.SetMute(output, false);
    // The fixture is identified before its first relay write, and is not addressed at all when no
    // relay was chosen.
    if (FBTRelay.GetValue() == audioxml::SelectHpLoCombo) {
        ted.IdentifyTed1998();
        ted.TedOutport(loopbacksteps::relayRegister, loopbacksteps::relayHpLoCombo);
    }
    card.WaveOpen();
}

// Sets fixed values instead of restoring what was there before Setup, so settings made by hand are
// lost after a run.
void InternalLoopbackToLineTest::Cleanup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.WaveClose();
    card.SetInputLine(SoundCard::Mic);
    for (SoundCard::Output output : {SoundCard::Master, SoundCard::Wave, loopbacksteps::outputFour})
        card.SetOutputVolume(output, SoundCard::Half);
    card.SetInputVolume(SoundCard::Line, SoundCard::Half);
    card.SetMute(SoundCard::Line, true);
    card.SetMute(loopbacksteps::outputFour, true);
    card.SetMute(SoundCard::Mic, false);
    // Zero releases the relay that Setup switched. With SelectNA the fixture was never identified,
    // so nothing is written to it.
    if (FBTRelay.GetValue() != audioxml::SelectNA) ted.TedOutport(loopbacksteps::relayRegister, 0);
}
