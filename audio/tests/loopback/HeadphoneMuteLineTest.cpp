/*
 * Records the reference tone twice, first with the headphone jack occupied and then with it freed,
 * and turns two opposite verdicts into one result. DoRun sets up the mixer, hands the pair of
 * recordings to the shared retry helper and puts the mixer back. The steps talk through members:
 * waveData and waveDataLength hold the latest recording, expectMuted says which way to judge it,
 * and measurementCaption carries the reading into the error. Each verdict therefore needs a fresh
 * recording and expectMuted set before it.
 */
#include "audio/tests/loopback/HeadphoneMuteLineTest.h"

#include "audio/component/audioxml.h"
#include "audio/hardware/SoundCard.h"
#include "audio/tests/TestDevice.h"
#include "audio/tests/loopback/LoopbackSteps.h"
#include "audio/tests/loopback/MuteVerdict.h"
#include "audio/tests/loopback/signal/SignalPower.h"
#include "common/Translator.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<HeadphoneMuteLineTest> HeadphoneMuteLineTestClassRegistrar;

namespace {
// As long as the reference tone lasts; only its opening is judged.
constexpr int toneRecordingMilliseconds = 1000;
// Relay words of this test: with all relays released the fixture's plug sits in the headphone
// jack; the auto-mute relay pulls it out.
constexpr unsigned char jackOccupied = loopbacksteps::relayHeadphone;
constexpr unsigned char jackFreed = loopbacksteps::relayAutoMuteHP;
}  // namespace

HeadphoneMuteLineTest::HeadphoneMuteLineTest() : HeadphoneMuteLineTest(nullptr) {}

HeadphoneMuteLineTest::HeadphoneMuteLineTest(SoundCard* card) : Test(audioxml::headphoneMuteLineTest, card) {
    SetParameters();
    parameters.Parse(XmlObject());
}

HeadphoneMuteLineTest::HeadphoneMuteLineTest(const HeadphoneMuteLineTest& other) : Test(other) {
    // Test(other) brought along a list that points at the other object's parameters. It is emptied
    // first, so that SetParameters registers only this object's members.
    parameters = ParameterList();
    SetParameters();
    parameters.Parse(XmlObject());
}

HeadphoneMuteLineTest::~HeadphoneMuteLineTest() = default;

// The caller's version is dropped and Test gets 0 for reading and writing alike, so both
// directions agree on one layout.
void HeadphoneMuteLineTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
}

void HeadphoneMuteLineTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void HeadphoneMuteLineTest::SetParameters() {
    caption = Translate("Headphone mute line test");
    description = Translate("Tests the audio headphone mute line");
    interactive = complete = localOnly = singleThread = true;
    requiresMedia = requiresEquipment = requiresWindow = quick = fieldtest = false;
    waveData = nullptr;
    expectMuted = true;
    loopbacksteps::Configure(minPowerdB, audioxml::minPowerdB, "MinPowerdB", 60, 0, 100);
    AddParameter(&minPowerdB);
    loopbacksteps::Configure(fbtAutoMuteHP, audioxml::fbtAutoMuteHP, "FBT-AutoMuteHP", false);
    AddParameter(&fbtAutoMuteHP);
    loopbacksteps::Configure(TestRecordingFormat, audioxml::TestRecordingFormat, "Test recording format",
                             audioxml::SelectMono, {audioxml::SelectMono, audioxml::SelectStereo});
    AddParameter(&TestRecordingFormat);
}

// Of the three inputs set here only line-in stays open, so the recording carries the looped-back
// tone and not the microphone or CD. The wave device is opened last, once the routing stands;
// Cleanup closes it.
void HeadphoneMuteLineTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.SetInputLine(SoundCard::Line);
    card.SetMute(SoundCard::Line, false);
    card.SetMute(SoundCard::Mic, true);
    card.SetMute(SoundCard::Input::CD, true);
    card.SetInputVolume(SoundCard::Line, SoundCard::Half);
    for (SoundCard::Output output : {SoundCard::Master, SoundCard::Wave, loopbacksteps::outputFour})
        card.SetOutputVolume(output, SoundCard::Half);
    for (SoundCard::Output output : {SoundCard::Master, loopbacksteps::outputFour, SoundCard::Wave})
        card.SetMute(output, false);
    card.WaveOpen();
}

void HeadphoneMuteLineTest::Cleanup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.WaveClose();
    card.SetInputLine(SoundCard::Mic);
    for (SoundCard::Output output : {SoundCard::Master, SoundCard::Wave, loopbacksteps::outputFour})
        card.SetOutputVolume(output, SoundCard::Half);
    card.SetInputVolume(SoundCard::Line, SoundCard::Half);
    card.SetMute(SoundCard::Line, false);
    card.SetMute(loopbacksteps::outputFour, false);
    card.SetMute(SoundCard::Mic, false);
    // The relays stay as the run left them.
}

bool HeadphoneMuteLineTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    Setup();
    const bool stereo = loopbacksteps::IsStereo(TestRecordingFormat);
    // The check and its clean-up are passed separately, so a failure raised in the check still
    // gets Cleanup before it leaves DoRun. The call below serves the passing run.
    loopbacksteps::MeasureOrCleanUpAndOfferRetry(
        *this, [&] { CheckMutedThenLive(card, stereo); }, [&] { Cleanup(); }, nullptr);
    Cleanup();
    return true;
}

// With the default limit of 60, a reading of 35 passes the first half, but the same 35 after the
// jack is freed raises "Low db value". A failure in the first half ends the check before the jack
// is touched.
void HeadphoneMuteLineTest::CheckMutedThenLive(SoundCard& card, bool stereo) {
    const bool fixtureSwitches = fbtAutoMuteHP.GetValue();
    // Without the fixture the plug must already be in the jack when the run starts, since the
    // operator is asked only to remove it.
    if (fixtureSwitches) {
        ted.IdentifyTed1998();
        ted.TedOutport(loopbacksteps::relayRegister, jackOccupied);
    }
    RecordTone(card, stereo);
    expectMuted = true;
    if (!VerifySignalPower()) throw VokError("High db value", measurementCaption, "");
    if (fixtureSwitches)
        ted.TedOutport(loopbacksteps::relayRegister, jackFreed);
    else
        PromptUser(Translate("Remove TED from headphone"), "OK", "", "", "");
    // The first recording cannot serve again: it was made with the jack occupied, and measuring
    // has cut its length.
    RecordTone(card, stereo);
    expectMuted = false;
    if (!VerifySignalPower()) throw VokError("Low db value", measurementCaption, "");
}

void HeadphoneMuteLineTest::RecordTone(SoundCard& card, bool stereo) {
    loopbacksteps::PlayAndRecord(card, loopbacksteps::tone1000File, toneRecordingMilliseconds, stereo, waveData,
                                 waveDataLength);
}

// stride is the step between samples of one channel and first is where that channel starts. A null
// result returns before anything is measured or cut.
void HeadphoneMuteLineTest::CalculateSignalPower(int stride, int first, long double* result) {
    if (!result) return;
    *result = signalpower::LeadingToneLevelLogged(waveData, waveDataLength, stride, first, signalpower::referenceToneHz,
                                                  signalpower::totalPowerNarrowLabels);
}

bool HeadphoneMuteLineTest::VerifySignalPower() {
    loopbacksteps::MuteLevels levels{TestRecordingFormat.GetValue() != audioxml::SelectMono, 0.0L, 0.0L};
    if (levels.stereo) {
        // Stereo samples alternate left and right, so stride 2 from 0 takes samples 0, 2, 4 and
        // from 1 takes 1, 3, 5. Mono uses stride 1 and leaves the right level at 0.
        CalculateSignalPower(2, 0, &levels.left);
        CalculateSignalPower(2, 1, &levels.right);
    } else {
        CalculateSignalPower(1, 0, &levels.left);
    }
    // The caption is filled before the result is returned, because CheckMutedThenLive puts it into
    // the error it raises.
    const bool passed = loopbacksteps::JudgeMuteLevels(levels, expectMuted, minPowerdB.GetValue(), measurementCaption);
    SetOperationCaption(measurementCaption);
    return passed;
}
