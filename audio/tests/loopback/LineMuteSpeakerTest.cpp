/*
 * Checks that a cable in the line jacks silences the internal speaker and that the speaker plays
 * again once the cable is gone. The speaker signal is picked up through the input chosen by
 * RecSrc, recorded once in each state and compared with minPowerdB in opposite directions. DoRun
 * wraps both recordings in the shared retry helper between Setup and Cleanup. The recording, its
 * channel count and the caption are members, so each VerifySignalPower call must directly follow
 * the recording it judges.
 */
#include "audio/tests/loopback/LineMuteSpeakerTest.h"

#include "audio/component/audioxml.h"
#include "audio/hardware/SoundCard.h"
#include "audio/tests/TestDevice.h"
#include "audio/tests/loopback/LoopbackSteps.h"
#include "audio/tests/loopback/MuteVerdict.h"
#include "audio/tests/loopback/signal/SignalPower.h"
#include "common/Translator.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<LineMuteSpeakerTest> LineMuteSpeakerTestClassRegistrar;

namespace {
// As long as the reference tone lasts; only its opening is judged.
constexpr int toneRecordingMilliseconds = 1000;
// Only the default of the userPrompt parameter; DoRun passes on whatever that parameter holds.
constexpr char defaultInstruction[] =
    "Please connect the internal speaker cable to aux-in or CD-in, and connect an external loopback cable from "
    "line-out to line-in.";
// Relays released: the rest state the fixture goes back to after the test.
constexpr unsigned char relaysAtRest = 0x00;
}  // namespace

LineMuteSpeakerTest::LineMuteSpeakerTest() : LineMuteSpeakerTest(nullptr) {}

LineMuteSpeakerTest::LineMuteSpeakerTest(SoundCard* card) : Test(audioxml::lineMuteSpeakerTest, card) {
    // The qualified name spells out that this class's version runs, which is what a virtual call
    // in a constructor would do anyway.
    LineMuteSpeakerTest::SetParameters();
    parameters.Parse(XmlObject());
}

LineMuteSpeakerTest::LineMuteSpeakerTest(const LineMuteSpeakerTest& other) : Test(other) {
    // The list copied by Test(other) refers to the other object's parameters, so it is dropped
    // before this object's own are added.
    parameters = ParameterList();
    LineMuteSpeakerTest::SetParameters();
    parameters.Parse(XmlObject());
}

LineMuteSpeakerTest::~LineMuteSpeakerTest() = default;

// Test is handed 0 whatever version came in, so stored and loaded data share one layout.
void LineMuteSpeakerTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
}

void LineMuteSpeakerTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void LineMuteSpeakerTest::SetParameters() {
    caption = Translate("Line mute speaker test");
    description = Translate("Tests the audio line mute speaker");
    interactive = complete = singleThread = true;
    requiresMedia = requiresEquipment = requiresWindow = quick = localOnly = fieldtest = false;
    waveData = nullptr;
    // Just a starting value: VerifySignalPower sets the count again before each measurement.
    recordedChannels = 2;
    loopbacksteps::Configure(RecSrc, audioxml::RecSrc, "RecSrc", audioxml::SelectMic,
                             {audioxml::SelectMic, audioxml::SelectCD, audioxml::SelectAux});
    AddParameter(&RecSrc);
    loopbacksteps::Configure(TestRecordingFormat, audioxml::TestRecordingFormat, "Test recording format",
                             audioxml::SelectMono, {audioxml::SelectMono, audioxml::SelectStereo});
    AddParameter(&TestRecordingFormat);
    loopbacksteps::Configure(minPowerdB, audioxml::minPowerdB, "MinPowerdB", 65, 0, 100);
    AddParameter(&minPowerdB);
    loopbacksteps::Configure(FBTRelay, relayParameterName, "FBTRelay", audioxml::SelectNA,
                             {audioxml::SelectNA, audioxml::SelectSpeaker, audioxml::SelectAutoMuteHP});
    AddParameter(&FBTRelay);
    loopbacksteps::Configure(userPrompt, audioxml::userPrompt, "User Prompt", defaultInstruction);
    AddParameter(&userPrompt);
}

void LineMuteSpeakerTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    // The microphone stands unless InputOfOption puts another input in its place.
    SoundCard::Input chosen = SoundCard::Mic;
    loopbacksteps::InputOfOption(RecSrc.GetValue(), chosen);
    card.SetInputLine(chosen);
    // Opens the chosen input and mutes the other three. With SelectCD, CD gets false and Aux, Mic
    // and Line get true. Line is not among the RecSrc options, so the tone arriving over the
    // external cable stays out of the recording and cannot pass for the speaker.
    for (SoundCard::Input input : {SoundCard::Aux, SoundCard::Mic, SoundCard::Line, SoundCard::Input::CD})
        card.SetMute(input, input != chosen);
    card.SetInputVolume(chosen, SoundCard::Half);
    // Identification must come before the relay write below and is needed only when a relay was
    // chosen.
    if (FBTRelay.GetValue() != audioxml::SelectNA) ted.IdentifyTed1998();
    loopbacksteps::WriteRelay(ted, FBTRelay.GetValue(),
                              {{audioxml::SelectSpeaker, loopbacksteps::relaySpeaker},
                               {audioxml::SelectAutoMuteHP, loopbacksteps::relaySpeakerAutoMuteHP}});
    for (SoundCard::Output output : {SoundCard::Master, SoundCard::Wave, loopbacksteps::outputFour})
        card.SetOutputVolume(output, SoundCard::Half);
    for (SoundCard::Output output : {SoundCard::Master, loopbacksteps::outputFour, SoundCard::Wave})
        card.SetMute(output, false);
    // Opened last, when inputs, relays and outputs are already in place for the first recording.
    card.WaveOpen();
}

void LineMuteSpeakerTest::Cleanup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.WaveClose();
    card.SetInputLine(SoundCard::Mic);
    card.SetMute(SoundCard::Mic, false);
    card.SetMute(SoundCard::Input::CD, true);
    card.SetMute(SoundCard::Line, true);
    card.SetInputVolume(SoundCard::Mic, SoundCard::Half);
    // Lists the same options as Setup, each with the rest word. A relay option added there needs
    // its entry here too, or its relay has no rest word to return to.
    loopbacksteps::WriteRelay(ted, FBTRelay.GetValue(),
                              {{audioxml::SelectSpeaker, relaysAtRest}, {audioxml::SelectAutoMuteHP, relaysAtRest}});
    for (SoundCard::Output output : {SoundCard::Master, SoundCard::Wave, loopbacksteps::outputFour})
        card.SetOutputVolume(output, SoundCard::Half);
    card.SetMute(SoundCard::Master, false);
    // Setup unmuted this output for the test; it is left muted afterwards, while Master and Wave
    // stay audible.
    card.SetMute(loopbacksteps::outputFour, true);
    card.SetMute(SoundCard::Wave, false);
}

bool LineMuteSpeakerTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    Setup();
    // Fixes the recording format for the run. VerifySignalPower reads the same parameter for
    // itself, so the parameter must not change between recording and measuring.
    const bool stereo = loopbacksteps::IsStereo(TestRecordingFormat);
    const std::string instruction = userPrompt.GetValue();
    loopbacksteps::MeasureOrCleanUpAndOfferRetry(
        *this, [&] { CheckMutedThenLive(card, stereo); }, [&] { Cleanup(); }, &instruction);
    Cleanup();
    return true;
}

// The loopback cable has to be in place before the first recording, as the only prompt here asks
// for its removal. With the default limit of 65, a level of 40 passes while the cable is in and
// raises "Low db value" once it is out.
void LineMuteSpeakerTest::CheckMutedThenLive(SoundCard& card, bool stereo) {
    RecordTone(card, stereo);
    if (!VerifySignalPower(true)) throw VokError("High db value", measurementCaption, "");
    PromptUser(Translate("Please COMPLETELY remove loopback cable from both Line In and Line Out jacks"), "OK", "", "",
               "");
    RecordTone(card, stereo);
    if (!VerifySignalPower(false)) throw VokError("Low db value", measurementCaption, "");
}

void LineMuteSpeakerTest::RecordTone(SoundCard& card, bool stereo) {
    loopbacksteps::PlayAndRecord(card, loopbacksteps::tone1000File, toneRecordingMilliseconds, stereo, waveData,
                                 waveDataLength);
}

// Uses recordedChannels as the stride, so in stereo first = 1 reads samples 1, 3, 5. A null result
// returns without measuring.
void LineMuteSpeakerTest::CalculateSignalPower(int first, long double* result) {
    if (!result) return;
    *result = signalpower::LeadingToneLevelLogged(waveData, waveDataLength, recordedChannels, first,
                                                  signalpower::referenceToneHz, signalpower::totalPowerWideLabels);
}

bool LineMuteSpeakerTest::VerifySignalPower(bool expectMuted) {
    loopbacksteps::MuteLevels levels{TestRecordingFormat.GetValue() != audioxml::SelectMono, 0.0L, 0.0L};
    // Must precede the measurements, which take their stride from it; a stale 2 on a mono
    // recording would skip every other sample.
    recordedChannels = levels.stereo ? 2 : 1;
    CalculateSignalPower(0, &levels.left);
    // In mono the right level keeps its initial 0, and levels.stereo tells the judge which case it
    // has.
    if (levels.stereo) CalculateSignalPower(1, &levels.right);
    const bool passed = loopbacksteps::JudgeMuteLevels(levels, expectMuted, minPowerdB.GetValue(), measurementCaption);
    // The reading is shown for a pass as well as a failure, before the caller decides whether to
    // throw.
    SetOperationCaption(measurementCaption);
    return passed;
}
