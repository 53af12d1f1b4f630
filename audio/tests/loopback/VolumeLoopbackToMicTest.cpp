/*
 * Plays the reference tone at three rising volume settings and checks that the level recorded
 * through the loopback keeps up. DoRun calls Setup to route the input, relays and mixer, runs
 * MeasureStep once per volume, and calls Cleanup whether the steps pass or raise a VokError. The
 * steps are tied together by a pair of thresholds, one per channel, which start at minPowerdB and
 * are replaced by each passing step's result. Setup must come before any step, since it stores the
 * chosen input in recordInput and opens the wave device.
 */
#include "audio/tests/loopback/VolumeLoopbackToMicTest.h"

#include <cmath>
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

ClassRegistrar<VolumeLoopbackToMicTest> VolumeLoopbackToMicTestClassRegistrar;

namespace {

constexpr int recordingMilliseconds = 500;
// Each louder step must give at least the whole decibels of the one before.
constexpr SoundCard::Volume volumeSteps[] = {SoundCard::Quarter, SoundCard::Half, SoundCard::ThreeQuarters};

// printf has no place for long double in "%3.2f"; two decimals survive the narrowing.
double Printable(long double level) { return static_cast<double>(level); }

}  // namespace

VolumeLoopbackToMicTest::VolumeLoopbackToMicTest() : VolumeLoopbackToMicTest(nullptr) {}

VolumeLoopbackToMicTest::VolumeLoopbackToMicTest(SoundCard* card) : Test(audioxml::volumeLoopbackToMicTest, card) {
    // Within a constructor this virtual call runs this class's version, even when a derived class
    // overrides SetParameters.
    SetParameters();
}

VolumeLoopbackToMicTest::VolumeLoopbackToMicTest(const VolumeLoopbackToMicTest& other) : Test(other) {
    // The copied list points at the other test's parameters.
    parameters = ParameterList();
    SetParameters();
}

VolumeLoopbackToMicTest::~VolumeLoopbackToMicTest() = default;

// The caller's version number is ignored and 0 is passed on, so the stored form does not vary with
// it.
void VolumeLoopbackToMicTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
}

void VolumeLoopbackToMicTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void VolumeLoopbackToMicTest::SetParameters() {
    caption = Translate("Volume loopback to microphone test");
    description = Translate("Tests the audio volume loopback to microphone");
    interactive = complete = singleThread = true;
    requiresMedia = requiresEquipment = requiresWindow = quick = localOnly = fieldtest = false;
    waveData = nullptr;

    using namespace audioxml;
    loopbacksteps::Configure(masterVolume, audioxml::masterVolume, "MasterVolume", false);
    loopbacksteps::Configure(minPowerdB, audioxml::minPowerdB, "MinPowerdB", 60, 0, 100);
    loopbacksteps::Configure(userPrompt, audioxml::userPrompt, "User Prompt", "Connect the equipment appropriately");
    // The first argument after the caption is the default and has to be one of the listed options;
    // here the microphone.
    loopbacksteps::Configure(RecSrc, audioxml::RecSrc, "RecSrc", SelectMic,
                             {SelectMic, SelectLine, SelectCD, SelectAux});
    loopbacksteps::Configure(TestRecordingFormat, audioxml::TestRecordingFormat, "Test recording format", SelectMono,
                             {SelectMono, SelectStereo});
    // SelectNA is the default and leaves the relays as they are during Setup, because the table
    // there has no entry for it.
    loopbacksteps::Configure(FBTRelay, audioxml::FBTRelay, "FBTRelay", SelectNA,
                             {SelectNA, SelectSpeaker, SelectHeadphone, SelectHpLoCombo, SelectAutoMuteHP});
    loopbacksteps::Configure(removeTed, audioxml::removeTed, "Remove ted", false);
    loopbacksteps::Configure(removePrompt, audioxml::removePrompt, "Remove prompt", "Disconnect the TED from the unit");
    // The parameters join the list in this order, which differs from the order of the member
    // declarations.
    for (Parameter* parameter :
         std::initializer_list<Parameter*>{&masterVolume, &minPowerdB, &userPrompt, &RecSrc, &TestRecordingFormat,
                                           &FBTRelay, &removeTed, &removePrompt})
        AddParameter(parameter);
}

bool VolumeLoopbackToMicTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    Setup();
    // The thresholds are local to one try, so a repeated run starts again from minPowerdB and not
    // from levels reached earlier.
    long double threshold[2] = {static_cast<long double>(minPowerdB.GetValue()),
                                static_cast<long double>(minPowerdB.GetValue())};
    bool stereo = loopbacksteps::IsStereo(TestRecordingFormat);
    // The helper takes a pointer to the text, so it is held in a local that outlives the call.
    std::string retryText = userPrompt.GetValue();
    loopbacksteps::MeasureOrCleanUpAndOfferRetry(
        *this,
        [&] {
            // The order matters: each step is judged against the level the quieter step before it
            // left in threshold, and the first failure ends the loop by exception.
            for (SoundCard::Volume step : volumeSteps) MeasureStep(card, step, stereo, threshold);
        },
        [&] { Cleanup(); }, &retryText);
    Cleanup();
    // Reached only after all steps passed, since a failure has left by exception; the operator is
    // asked to disconnect once the card and relays have been put back.
    if (removeTed.GetValue()) loopbacksteps::ShowNotice(*this, removePrompt.GetValue());
    return true;
}

void VolumeLoopbackToMicTest::MeasureStep(SoundCard& card, SoundCard::Volume step, bool stereo,
                                          long double threshold[2]) {
    // Only one control moves during a run; the other stays at the half volume Setup gave it, so a
    // change in level comes from the control under test.
    if (masterVolume.GetValue())
        card.SetOutputVolume(SoundCard::Master, step);
    else
        card.SetInputVolume(static_cast<SoundCard::Input>(recordInput), step);
    loopbacksteps::PlayAndRecord(card, loopbacksteps::tone1000File, recordingMilliseconds, stereo, waveData,
                                 waveDataLength);
    bool mono = TestRecordingFormat.GetValue() == audioxml::SelectMono;
    // Stereo samples are interleaved, so a stride of 2 starting at 0 reads the left channel and
    // starting at 1 the right. A mono recording is read with stride 1, and right stays at a
    // placeholder 0.
    long double left = Measure(mono ? 1 : 2, 0);
    long double right = mono ? 0.0L : Measure(2, 1);
    std::string levels =
        strprintf("%s(%s): %3.2f", Translate("dB").c_str(), Translate("(L)eft").c_str(), Printable(left));
    if (!mono)
        levels += strprintf(", %s(%s): %3.2f", Translate("dB").c_str(), Translate("(R)ight").c_str(), Printable(right));
    // Shown before the check, so the operator sees the levels of a failing step too.
    SetOperationCaption(levels);
    SetProgress(50, 100);
    // A level equal to its threshold passes. The right channel is skipped for mono, where its
    // placeholder 0 would fail against any positive limit.
    if (left < threshold[0] || (!mono && right < threshold[1])) throw VokError("Insufficient signal power", levels, "");
    // Dropping the fraction leaves room for small variations between recordings. With a limit of
    // 60, a first step at 62.7 passes and sets 62; the next may then read 62.1, slightly lower,
    // and still pass, while 61.9 fails.
    threshold[0] = std::trunc(left);
    if (!mono) threshold[1] = std::trunc(right);
    std::ostringstream debugText;
    debugText << "One Channel DB(L): " << left << "\n"
              << "One Channel DB(R): " << right << "\n";
    dbgprintf("%s", debugText.str().c_str());
}

// Turns the out-parameter of the virtual CalculateSignalPower into a return value, so an override
// of that method also changes what MeasureStep judges.
long double VolumeLoopbackToMicTest::Measure(int stride, int first) {
    long double level = 0.0L;
    CalculateSignalPower(stride, first, &level);
    return level;
}

void VolumeLoopbackToMicTest::CalculateSignalPower(int stride, int first, long double* result) {
    *result = signalpower::ToneLevelLogged(waveData, waveDataLength, stride, first, signalpower::referenceToneHz,
                                           signalpower::totalPowerWideLabels);
}

void VolumeLoopbackToMicTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.SetOutputVolume(SoundCard::Master, SoundCard::Half);
    card.SetOutputVolume(SoundCard::Wave, SoundCard::Half);
    // The microphone is the default and also what any other option falls back to.
    SoundCard::Input input = SoundCard::Mic;
    // The result can be ignored because the function leaves input untouched for an unknown option,
    // which keeps the microphone set above.
    loopbacksteps::InputOfOption(RecSrc.GetValue(), input);
    card.SetInputLine(input);
    // Of these four inputs, only the selected one is left unmuted, so the others do not add to the
    // recording.
    for (SoundCard::Input each : {SoundCard::Aux, SoundCard::Line, SoundCard::Input::CD, SoundCard::Mic})
        card.SetMute(each, each != input);
    card.SetInputVolume(input, SoundCard::Half);
    // Kept for MeasureStep, which raises this input's volume when the master volume is not the one
    // tested.
    recordInput = static_cast<unsigned int>(input);
    // The fixture is identified before the first relay write, and not at all when no relay setting
    // is asked for.
    if (FBTRelay.GetValue() != audioxml::SelectNA) ted.IdentifyTed1998();
    loopbacksteps::WriteRelay(ted, FBTRelay.GetValue(),
                              {{audioxml::SelectSpeaker, loopbacksteps::relaySpeaker},
                               {audioxml::SelectHeadphone, loopbacksteps::relayHeadphone},
                               {audioxml::SelectHpLoCombo, loopbacksteps::relayHpLoCombo},
                               {audioxml::SelectAutoMuteHP, loopbacksteps::relayAutoMuteHP}});
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Wave, false);
    card.SetMute(loopbacksteps::outputFour, false);
    card.WaveOpen();
}

void VolumeLoopbackToMicTest::Cleanup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    // The headphone setting is the relays' resting state already.
    if (FBTRelay.GetValue() != audioxml::SelectHeadphone) ted.TedOutport(loopbacksteps::relayRegister, 0);
    card.WaveClose();
    // Undoes whichever volume the steps raised: a passing run ends at three quarters, a failing
    // one at the step that failed.
    for (SoundCard::Output output : {SoundCard::Master, SoundCard::Wave, loopbacksteps::outputFour})
        card.SetOutputVolume(output, SoundCard::Half);
    for (SoundCard::Input input : {SoundCard::Line, SoundCard::Mic, SoundCard::Input::CD})
        card.SetInputVolume(input, SoundCard::Half);
    card.SetInputLine(SoundCard::Mic);
    // Leaves the microphone as the live input of these three, matching the recording source
    // selected just above.
    card.SetMute(SoundCard::Line, true);
    card.SetMute(SoundCard::Input::CD, true);
    card.SetMute(SoundCard::Mic, false);
    card.SetMute(loopbacksteps::outputFour, false);
}
