#include "audio/tests/loopback/HarmonicDistortionTest.h"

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

ClassRegistrar<HarmonicDistortionTest> HarmonicDistortionTestClassRegistrar;

namespace {

constexpr int recordingMilliseconds = 500;
// The reference file's tone and the harmonic that distortion puts the most energy into.
constexpr unsigned int primaryHz = 1000;
constexpr unsigned int secondaryHz = 2000;

// printf has no place for long double in "%3.2f"; two decimals survive the narrowing.
double Printable(long double level) { return static_cast<double>(level); }

// Either channel may be the louder one, so the larger level comes first in the subtraction: 70 and
// 85 give 15 in both orders.
long double Difference(long double a, long double b) { return a > b ? a - b : b - a; }

}  // namespace

HarmonicDistortionTest::HarmonicDistortionTest() : HarmonicDistortionTest(nullptr) {}

// During construction the virtual SetParameters resolves to this class's version, so an override
// in a derived class is not reached from here.
HarmonicDistortionTest::HarmonicDistortionTest(SoundCard* card) : Test(audioxml::harmonicDistortionTest, card) {
    SetParameters();
}

HarmonicDistortionTest::HarmonicDistortionTest(const HarmonicDistortionTest& other) : Test(other) {
    // The copied list points at the other test's parameters.
    parameters = ParameterList();
    // Has to follow the reset: it adds this object's own parameters, and without an empty list
    // they would stand next to pointers into `other`, which dangle once that test is destroyed.
    SetParameters();
}

HarmonicDistortionTest::~HarmonicDistortionTest() = default;

// The caller's version is ignored; the base part gets 0 for reading and writing alike.
void HarmonicDistortionTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
}

void HarmonicDistortionTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void HarmonicDistortionTest::SetParameters() {
    caption = Translate("Harmonic distortion test");
    description = Translate("Tests the audio harmonic distortion");
    interactive = complete = singleThread = true;
    requiresMedia = requiresEquipment = requiresWindow = quick = localOnly = fieldtest = false;
    waveData = nullptr;

    using namespace audioxml;
    loopbacksteps::Configure(minPowerdB, audioxml::minPowerdB, "MinPowerdB", 60, 0, 100);
    loopbacksteps::Configure(harmonicDistortion, audioxml::harmonicDistortion, "HarmonicDistortion", 20, 0, 100);
    loopbacksteps::Configure(channelDiff, audioxml::channelDiff, "ChannelDiff", 20, 0, 100);
    loopbacksteps::Configure(userPrompt, audioxml::userPrompt, "User Prompt", "Connect the equipment appropriately");
    loopbacksteps::Configure(RecSrc, audioxml::RecSrc, "RecSrc", SelectMic,
                             {SelectMic, SelectLine, SelectCD, SelectAux});
    loopbacksteps::Configure(TestRecordingFormat, audioxml::TestRecordingFormat, "Test recording format", SelectMono,
                             {SelectMono, SelectStereo});
    loopbacksteps::Configure(FBTRelay, audioxml::FBTRelay, "FBTRelay", SelectNA,
                             {SelectNA, SelectSpeaker, SelectAutoMuteHP, SelectBoth, SelectHeadphone, SelectHpLoCombo});
    loopbacksteps::Configure(removeTed, audioxml::removeTed, "Remove ted", false);
    loopbacksteps::Configure(removePrompt, audioxml::removePrompt, "Remove prompt", "Disconnect the TED from the unit");
    for (Parameter* parameter :
         std::initializer_list<Parameter*>{&minPowerdB, &harmonicDistortion, &channelDiff, &userPrompt, &RecSrc,
                                           &TestRecordingFormat, &FBTRelay, &removeTed, &removePrompt})
        AddParameter(parameter);
}

bool HarmonicDistortionTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    bool stereo = loopbacksteps::IsStereo(TestRecordingFormat);
    Setup();
    std::string retryText = userPrompt.GetValue();
    loopbacksteps::MeasureOrCleanUpAndOfferRetry(
        *this, [&] { MeasureTry(card, stereo); }, [&] { Cleanup(); }, &retryText);
    Cleanup();
    if (removeTed.GetValue()) loopbacksteps::ShowNotice(*this, removePrompt.GetValue());
    return true;
}

void HarmonicDistortionTest::MeasureTry(SoundCard& card, bool stereo) {
    loopbacksteps::PlayAndRecord(card, loopbacksteps::tone1000File, recordingMilliseconds, stereo, waveData,
                                 waveDataLength);
    // Fresh for each try, so a level that was not measured is reported as 0 and not as a leftover.
    Levels levels;
    bool passed = false;
    // A format that is neither mono nor stereo leaves `passed` false and ends as a failure with
    // four zeros.
    if (TestRecordingFormat.GetValue() == audioxml::SelectMono)
        passed = JudgeMono(levels);
    else if (stereo)
        passed = JudgeStereo(levels);
    std::string report = Report(levels);
    dbgprintf("%s", report.c_str());
    // One message covers a weak tone, unequal channels and a strong harmonic; the levels in the
    // report tell them apart. A try stopped at the primary checks shows its secondary levels as 0.
    if (!passed) throw VokError("Insufficient signal power", report, "");
}

// Mono samples are single bytes in a row, hence stride 1 from byte 0. With limits of 60 and 20, a
// tone at 75 dB and a harmonic at 50 dB pass with a gap of 25; a harmonic at 60 dB leaves 15 and
// fails.
bool HarmonicDistortionTest::JudgeMono(Levels& levels) {
    levels.primaryLeft = Measure(1, 0, primaryHz);
    ShowLevels("Primary", levels.primaryLeft);
    SetProgress(33, 100);
    // A tone exactly at the limit passes. A weaker one ends the judgement before the harmonic is
    // measured.
    if (minPowerdB.GetValue() > levels.primaryLeft) return false;
    levels.secondaryLeft = Measure(1, 0, secondaryHz);
    ShowLevels("Secondary", levels.secondaryLeft);
    SetProgress(50, 100);
    return levels.primaryLeft - levels.secondaryLeft >= harmonicDistortion.GetValue();
}

// Left and right bytes alternate, so stride 2 reads the left channel from byte 0 and the right one
// from byte 1.
bool HarmonicDistortionTest::JudgeStereo(Levels& levels) {
    levels.primaryLeft = Measure(2, 0, primaryHz);
    levels.primaryRight = Measure(2, 1, primaryHz);
    ShowLevels("Primary", levels.primaryLeft, levels.primaryRight);
    SetProgress(25, 100);
    if (minPowerdB.GetValue() > levels.primaryLeft || minPowerdB.GetValue() > levels.primaryRight) return false;
    // Compares the tone alone; the harmonics are not compared across channels. With a limit of 20,
    // 70 and 90 dB pass, 70 and 91 dB fail.
    if (Difference(levels.primaryLeft, levels.primaryRight) > channelDiff.GetValue()) return false;
    levels.secondaryLeft = Measure(2, 0, secondaryHz);
    levels.secondaryRight = Measure(2, 1, secondaryHz);
    ShowLevels("Secondary", levels.secondaryLeft, levels.secondaryRight);
    SetProgress(50, 100);
    // Each channel is held against its own harmonic, and one bad channel fails the try: with a
    // limit of 20, 80 over 55 dB is enough on the left, but 75 over 60 dB on the right is not.
    return levels.primaryLeft - levels.secondaryLeft >= harmonicDistortion.GetValue() &&
           levels.primaryRight - levels.secondaryRight >= harmonicDistortion.GetValue();
}

// Both judges measure through this call to the virtual CalculateSignalPower, so an override
// changes all their levels at once. The 0 stands if an override writes nothing.
long double HarmonicDistortionTest::Measure(int stride, int first, unsigned int frequency) {
    long double level = 0.0L;
    CalculateSignalPower(stride, first, frequency, &level);
    return level;
}

void HarmonicDistortionTest::ShowLevels(const char* which, long double left) {
    // The strings behind the c_str() pointers are temporaries that live until the end of this
    // statement, so the formatting has to stay inside it.
    SetOperationCaption(strprintf("%s %s(%s): %3.2f", Translate(which).c_str(), Translate("dB").c_str(),
                                  Translate("(L)eft").c_str(), Printable(left)));
}

void HarmonicDistortionTest::ShowLevels(const char* which, long double left, long double right) {
    SetOperationCaption(strprintf("%s %s(%s): %3.2f, %s(%s): %3.2f", Translate(which).c_str(), Translate("dB").c_str(),
                                  Translate("(L)eft").c_str(), Printable(left), Translate("dB").c_str(),
                                  Translate("(R)ight").c_str(), Printable(right)));
}

std::string HarmonicDistortionTest::Report(const Levels& levels) {
    std::ostringstream report;
    report << "<br>Primary(L)   : " << levels.primaryLeft << "\n"
           << "<br>Secondary(L) : " << levels.secondaryLeft << "\n"
           << "<br>Primary(R)   : " << levels.primaryRight << "\n"
           << "<br>Secondary(R) : " << levels.secondaryRight << "\n"
           << "<br>"
           << "\n";
    return report.str();
}

void HarmonicDistortionTest::CalculateSignalPower(int stride, int first, unsigned int frequency, long double* result) {
    *result = signalpower::ToneLevelLogged(waveData, waveDataLength, stride, first, frequency,
                                           signalpower::totalPowerWideLabels);
}

void HarmonicDistortionTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.SetOutputVolume(SoundCard::Master, SoundCard::Half);
    card.SetOutputVolume(SoundCard::Wave, SoundCard::Half);
    card.SetOutputVolume(loopbacksteps::outputFour, SoundCard::Half);
    card.SetInputVolume(SoundCard::Line, SoundCard::Half);
    card.SetMute(SoundCard::Line, true);
    card.SetMute(SoundCard::Input::CD, true);
    card.SetMute(SoundCard::Mic, true);
    SoundCard::Input input = SoundCard::Mic;
    if (loopbacksteps::InputOfOption(RecSrc.GetValue(), input)) {
        card.SetInputLine(input);
        card.SetMute(input, false);
        card.SetInputVolume(input, SoundCard::Half);
    }
    if (FBTRelay.GetValue() != audioxml::SelectNA) ted.IdentifyTed1998();
    loopbacksteps::WriteRelay(ted, FBTRelay.GetValue(),
                              {{audioxml::SelectSpeaker, loopbacksteps::relaySpeaker},
                               {audioxml::SelectHeadphone, loopbacksteps::relayHeadphone},
                               {audioxml::SelectHpLoCombo, loopbacksteps::relayHpLoCombo},
                               {audioxml::SelectAutoMuteHP, loopbacksteps::relayAutoMuteHP},
                               {audioxml::SelectBoth, loopbacksteps::relaySpeakerAutoMuteHP}});
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Wave, false);
    card.SetMute(loopbacksteps::outputFour, false);
    card.WaveOpen();
}

void HarmonicDistortionTest::Cleanup() {
    loopbacksteps::RestoreAfterToneMeasurement(DeviceUnderTest<SoundCard>(*this), ted, FBTRelay.GetValue());
}
