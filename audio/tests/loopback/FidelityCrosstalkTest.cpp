#include "audio/tests/loopback/FidelityCrosstalkTest.h"

#include <cmath>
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

ClassRegistrar<FidelityCrosstalkTest> FidelityCrosstalkTestClassRegistrar;

namespace {
constexpr int toneRecordingMilliseconds = 1000;
// The open side plays a little below half volume, so that a card that leaks into the other
// channel cannot clip while doing so.
constexpr unsigned short openSidePercent = 47;
constexpr unsigned short closedSidePercent = 0;

// Levels are judged in whole decibels: a fraction above the limit is not a failure.
int WholeDecibels(long double level) { return static_cast<int>(level); }
}  // namespace

FidelityCrosstalkTest::FidelityCrosstalkTest() : FidelityCrosstalkTest(nullptr) {}

FidelityCrosstalkTest::FidelityCrosstalkTest(SoundCard* card) : Test(audioxml::fidelityCrosstalkTest, card) {
    SetParameters();
    parameters.Parse(XmlObject());
}

FidelityCrosstalkTest::FidelityCrosstalkTest(const FidelityCrosstalkTest& other) : Test(other) {
    // The copied list holds pointers to the other object's parameters. It has to be emptied before
    // SetParameters adds this object's own, or the copy would still refer to parameters it does
    // not own.
    parameters = ParameterList();
    SetParameters();
    parameters.Parse(XmlObject());
}

FidelityCrosstalkTest::~FidelityCrosstalkTest() = default;

// The version passed in is ignored and Test is handed 0.
void FidelityCrosstalkTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
}

void FidelityCrosstalkTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void FidelityCrosstalkTest::SetParameters() {
    caption = Translate("Fidelity crosstalk test");
    description = Translate("Tests the audio fidelity crosstalk");
    interactive = complete = singleThread = true;
    requiresMedia = requiresEquipment = requiresWindow = quick = localOnly = fieldtest = false;
    waveData = nullptr;
    loopbacksteps::Configure(minPowerdB, audioxml::minPowerdB, "MinPowerdB", 65, 0, 100);
    AddParameter(&minPowerdB);
    loopbacksteps::Configure(balance, audioxml::balance, "Balance", 10, 0, 100);
    AddParameter(&balance);
    loopbacksteps::Configure(crosstalk, audioxml::crosstalk, "Crosstalk", 10, 0, 100);
    AddParameter(&crosstalk);
    loopbacksteps::Configure(FBTRelay, audioxml::FBTRelay, "FBTRelay", audioxml::SelectNA,
                             {audioxml::SelectNA, audioxml::SelectHpLoCombo});
    AddParameter(&FBTRelay);
}

void FidelityCrosstalkTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    // The relay board is addressed just for this one option; with SelectNA neither Setup nor
    // Cleanup writes to it.
    if (FBTRelay.GetValue() == audioxml::SelectHpLoCombo) {
        ted.IdentifyTed1998();
        ted.TedOutport(loopbacksteps::relayRegister, loopbacksteps::relayHpLoCombo);
    }
    // The level of outputFour is not set here, because RecordOneSide chooses it anew for each open
    // side.
    card.SetInputLine(SoundCard::Line);
    card.SetInputVolume(SoundCard::Line, SoundCard::Half);
    card.SetOutputVolume(SoundCard::Master, SoundCard::Half);
    card.SetOutputVolume(SoundCard::Wave, SoundCard::Half);
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Wave, false);
    card.WaveOpen();
}

// Setup saves no earlier levels, so this leaves fixed values: microphone input and half volume.
// outputFour is in the list because RecordOneSide leaves one of its sides at 0 percent, which
// would otherwise stay silent after the test.
void FidelityCrosstalkTest::Cleanup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.WaveClose();
    card.SetInputLine(SoundCard::Mic);
    for (SoundCard::Output output : {SoundCard::Master, SoundCard::Wave, loopbacksteps::outputFour})
        card.SetOutputVolume(output, SoundCard::Half);
    card.SetInputVolume(SoundCard::Line, SoundCard::Half);
    // The relays go back to rest.
    if (FBTRelay.GetValue() == audioxml::SelectHpLoCombo) ted.TedOutport(loopbacksteps::relayRegister, 0);
}

bool FidelityCrosstalkTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    Setup();
    ChannelLevels leftOpen;
    ChannelLevels rightOpen;
    auto measure = [&] {
        leftOpen = RecordOneSide(card, openSidePercent, closedSidePercent);
        JudgeTestedChannel(leftOpen, leftOpen.right, "RSRC", "left");
        rightOpen = RecordOneSide(card, closedSidePercent, openSidePercent);
        JudgeTestedChannel(rightOpen, rightOpen.left, "LSLC", "right");
    };
    loopbacksteps::MeasureOrCleanUpAndOfferRetry(
        *this, measure, [&] { Cleanup(); }, nullptr);
    Cleanup();
    CheckBalance(leftOpen.right, rightOpen.left);
    CheckCrosstalk(leftOpen, rightOpen);
    return true;
}

FidelityCrosstalkTest::ChannelLevels FidelityCrosstalkTest::RecordOneSide(SoundCard& card, unsigned short leftPercent,
                                                                          unsigned short rightPercent) {
    card.SetOutputVolume(loopbacksteps::outputFour, leftPercent, rightPercent);
    loopbacksteps::PlayAndRecord(card, loopbacksteps::tone1000File, toneRecordingMilliseconds, true, waveData,
                                 waveDataLength);
    ChannelLevels levels;
    CalculateSignalPower(0, &levels.left);
    CalculateSignalPower(1, &levels.right);
    return levels;
}

void FidelityCrosstalkTest::JudgeTestedChannel(const ChannelLevels& levels, long double tested, const char* debugName,
                                               const char* side) {
    const int minimum = minPowerdB.GetValue();
    dbgprintf("%s = %f, min dB = %d\n", debugName, static_cast<double>(tested), minimum);
    // The caption is set before the verdict, so the operator sees the two levels of a failing
    // recording as well.
    SetOperationCaption(strprintf("%s signal %s: (L)%3.2f (R)%3.2f", side, Translate("dB").c_str(),
                                  static_cast<double>(levels.left), static_cast<double>(levels.right)));
    // A level equal to the minimum passes: with a minimum of 65, 65.0 is accepted and 64.9 raises
    // the error.
    if (!(minimum > tested)) return;
    throw VokError("Insufficient signal power",
                   strprintf("<br>measurements dB: (L)%3.2f (R)%3.2f<br>minimum dB = %d<br>",
                             static_cast<double>(levels.left), static_cast<double>(levels.right), minimum),
                   "");
}

void FidelityCrosstalkTest::CheckBalance(long double fromLeft, long double fromRight) const {
    const long double difference = std::fabs(fromLeft - fromRight);
    // The difference is compared unrounded, unlike in CheckCrosstalk: with a limit of 10, 10.1
    // already fails.
    if (!(difference > balance.GetValue())) return;
    throw VokError("Low db value",
                   strprintf("<br>measured balance: %3.2f<br>expected balanace: %d<br>",
                             static_cast<double>(difference), balance.GetValue()),
                   "");
}

// Compares the two channels within each recording. Suppose the left-open recording gives (L)58
// (R)70 and the right-open one (L)66 (R)60. The balance is then |70 - 66| = 4, the right crosstalk
// |58 - 70| = 12 and the left |60 - 66| = 6, so with a limit of 10 the 12 raises the error.
void FidelityCrosstalkTest::CheckCrosstalk(const ChannelLevels& leftOpen, const ChannelLevels& rightOpen) const {
    // Computed again for the report alone; this method does not judge it.
    const long double balanceDifference = std::fabs(leftOpen.right - rightOpen.left);
    const long double rightCrosstalk = std::fabs(leftOpen.left - leftOpen.right);
    const long double leftCrosstalk = std::fabs(rightOpen.right - rightOpen.left);
    dbgprintf("mCrosstalk = %d, CrossTalkRight = %d, CrossTalkLeft = %d\n", crosstalk.GetValue(),
              WholeDecibels(rightCrosstalk), WholeDecibels(leftCrosstalk));
    std::ostringstream report;
    report << "<br>Balance      : " << balanceDifference << "\n"
           << "<br>Crosstalk(R) : " << rightCrosstalk << "\n"
           << "<br>Crosstalk(L) : " << leftCrosstalk << "\n"
           << "<br>";
    dbgprintf("%s", report.str().c_str());
    // Whole decibels are compared here, so with a limit of 10 a difference of 10.9 counts as 10
    // and passes, while 11.0 fails. One side over the limit is enough.
    if (WholeDecibels(rightCrosstalk) > crosstalk.GetValue() || WholeDecibels(leftCrosstalk) > crosstalk.GetValue())
        throw VokError("High db value", report.str(), "");
}

void FidelityCrosstalkTest::CalculateSignalPower(int first, long double* result) {
    // A null result makes the call do nothing.
    if (!result) return;
    *result = signalpower::ToneLevelLogged(waveData, waveDataLength, 2, first, signalpower::referenceToneHz,
                                           signalpower::totalPowerNarrowLabels);
}
