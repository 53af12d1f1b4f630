/*
 * Records from the microphone, or from line-in when lineNoise is set, and fails the run when the
 * recording holds less noise than minPowerdB. DoRun has Setup route the input and open the wave
 * device, RecordAndJudge record and compare, and Cleanup close the device and lower the volumes
 * again. The steps share the recording through waveData and waveDataLength, and the verdict's text
 * through measurementCaption.
 */
#include "audio/tests/loopback/MicNoiseTest.h"

#include "audio/component/audioxml.h"
#include "audio/hardware/SoundCard.h"
#include "audio/tests/TestDevice.h"
#include "audio/tests/loopback/LoopbackSteps.h"
#include "audio/tests/loopback/signal/SignalPower.h"
#include "common/StringUtils.h"
#include "common/Translator.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<MicNoiseTest> MicNoiseTestClassRegistrar;

namespace {
// Long enough for the input's noise to settle into a steady figure.
constexpr int noiseRecordingMilliseconds = 4000;
}  // namespace

MicNoiseTest::MicNoiseTest() : MicNoiseTest(nullptr) {}

MicNoiseTest::MicNoiseTest(SoundCard* card) : Test(audioxml::micNoiseTest, card) {
    SetParameters();
    parameters.Parse(XmlObject());
}

// The copied list would still refer to the other test's parameter members, so it is emptied before
// SetParameters adds this object's own.
MicNoiseTest::MicNoiseTest(const MicNoiseTest& other) : Test(other) {
    parameters = ParameterList();
    SetParameters();
    parameters.Parse(XmlObject());
}

MicNoiseTest::~MicNoiseTest() = default;

void MicNoiseTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) { Test::ReadAndWrite(stream, dir, 0); }

void MicNoiseTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void MicNoiseTest::SetParameters() {
    caption = Translate("Mic noise test");
    description = Translate("Tests the audio mic noise");
    interactive = complete = singleThread = true;
    requiresMedia = requiresEquipment = requiresWindow = quick = localOnly = fieldtest = false;
    waveData = nullptr;
    loopbacksteps::Configure(minPowerdB, audioxml::minPowerdB, "MinPowerdB", 55, 0, 100);
    AddParameter(&minPowerdB);
    loopbacksteps::Configure(lineNoise, audioxml::lineNoise, "LineNoise", false);
    AddParameter(&lineNoise);
}

void MicNoiseTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    // One option decides both roles: with lineNoise set, Line is recorded and Mic muted; without
    // it, the other way round.
    const SoundCard::Input recorded = lineNoise.GetValue() ? SoundCard::Line : SoundCard::Mic;
    const SoundCard::Input silenced = lineNoise.GetValue() ? SoundCard::Mic : SoundCard::Line;
    card.SetInputLine(recorded);
    card.SetMute(recorded, false);
    card.SetMute(silenced, true);
    card.SetInputVolume(recorded, SoundCard::Full);
    card.SetOutputVolume(SoundCard::Master, SoundCard::Full);
    card.SetMute(SoundCard::Master, false);
    card.WaveOpen();
}

void MicNoiseTest::Cleanup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.WaveClose();
    card.SetInputLine(SoundCard::Mic);
    card.SetOutputVolume(SoundCard::Master, SoundCard::Half);
    card.SetInputVolume(SoundCard::Mic, SoundCard::Half);
}

bool MicNoiseTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    Setup();
    // On a VokError the helper itself calls Cleanup before rethrowing, so the call below serves
    // only the passing path and clean-up is not run twice. The null text means the operator is
    // shown nothing before another try.
    loopbacksteps::MeasureOrCleanUpAndOfferRetry(
        *this, [&] { RecordAndJudge(card); }, [&] { Cleanup(); }, nullptr);
    Cleanup();
    return true;
}

void MicNoiseTest::RecordAndJudge(SoundCard& card) {
    loopbacksteps::Record(card, noiseRecordingMilliseconds, false, waveData, waveDataLength);
    // VerifyRMSPower has to run first because it fills the measurementCaption that the exception
    // carries.
    if (!VerifyRMSPower()) throw VokError("Insufficient signal power", measurementCaption, "");
}

bool MicNoiseTest::VerifyRMSPower() {
    const double level = signalpower::NoiseLevel(waveData, waveDataLength);
    // A level equal to the limit passes: with the default of 55, 55.0 is accepted and 54.9 is not.
    const bool passed = !(minPowerdB.GetValue() > level);
    // The limit is an integer; it is shown with two decimals like the level beside it.
    measurementCaption = strprintf("%s: measured %3.2f, expected %3.2f, %s: %s dB", Translate("dB").c_str(), level,
                                   static_cast<double>(minPowerdB.GetValue()), Translate("LineNoise").c_str(),
                                   lineNoise.GetValue() ? "1" : "0");
    SetOperationCaption(measurementCaption);
    return passed;
}
