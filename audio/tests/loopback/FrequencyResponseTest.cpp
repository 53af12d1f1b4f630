#include "audio/tests/loopback/FrequencyResponseTest.h"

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

ClassRegistrar<FrequencyResponseTest> FrequencyResponseTestClassRegistrar;

namespace {

// Half a second of each tone is enough for the transform and keeps the run short.
constexpr int recordingMilliseconds = 500;
// Four of the five tones are played: 500 Hz to 5 kHz, or 1 kHz to 10 kHz in the extended set.
constexpr unsigned int tonesPerRun = 4;
// Starting points of the running extremes: above and below any level a recording can give.
constexpr long double noMinimumYet = 200.0;
constexpr long double noMaximumYet = 0.0;

// printf has no place for long double in "%3.2f"; two decimals survive the narrowing.
double Printable(long double level) { return static_cast<double>(level); }

}  // namespace

FrequencyResponseTest::FrequencyResponseTest() : FrequencyResponseTest(nullptr) {}

FrequencyResponseTest::FrequencyResponseTest(SoundCard* card) : Test(audioxml::frequencyResponseTest, card) {
    SetParameters();
}

FrequencyResponseTest::FrequencyResponseTest(const FrequencyResponseTest& other) : Test(other) {
    // The copied list points at the other test's parameters.
    parameters = ParameterList();
    SetParameters();
}

FrequencyResponseTest::~FrequencyResponseTest() = default;

void FrequencyResponseTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
}

void FrequencyResponseTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void FrequencyResponseTest::SetParameters() {
    caption = Translate("Frequency response test");
    description = Translate("Tests the audio frequency response");
    interactive = complete = singleThread = true;
    requiresMedia = requiresEquipment = requiresWindow = quick = localOnly = fieldtest = false;
    const unsigned int tones[5] = {500, 1000, 2500, 5000, 10000};
    const char* files[5] = {loopbacksteps::tone500File, loopbacksteps::tone1000File, loopbacksteps::tone2500File,
                            loopbacksteps::tone5000File, loopbacksteps::tone10000File};
    // The two tables are paired by index: DoRun plays referenceFiles[k] and measures the result at
    // frequencies[k], so a tone must be added or moved in both.
    for (int k = 0; k < 5; ++k) {
        frequencies[k] = tones[k];
        referenceFiles[k] = files[k];
    }
    waveData = nullptr;

    using namespace audioxml;
    loopbacksteps::Configure(minPowerdB, audioxml::minPowerdB, "MinPowerdB", 60, 0, 100);
    loopbacksteps::Configure(extFreq, audioxml::extFreq, "ExtFreq", true);
    loopbacksteps::Configure(dynamicPower, audioxml::dynamicPower, "Dynamic power", 10, 0, 100);
    loopbacksteps::Configure(userPrompt, audioxml::userPrompt, "User Prompt", "Connect the equipment appropriately");
    loopbacksteps::Configure(RecSrc, audioxml::RecSrc, "RecSrc", SelectMic, {SelectMic, SelectLine});
    loopbacksteps::Configure(TestRecordingFormat, audioxml::TestRecordingFormat, "Test recording format", SelectMono,
                             {SelectMono, SelectStereo});
    loopbacksteps::Configure(FBTRelay, audioxml::FBTRelay, "FBTRelay", SelectNA,
                             {SelectNA, SelectSpeaker, SelectHeadphone, SelectHpLoCombo, SelectAutoMuteHP});
    // The element type is spelled out because the members are of different parameter classes, and
    // a bare braced list could not deduce a common pointer type.
    for (Parameter* parameter : std::initializer_list<Parameter*>{&minPowerdB, &extFreq, &dynamicPower, &userPrompt,
                                                                  &RecSrc, &TestRecordingFormat, &FBTRelay})
        AddParameter(parameter);
}

bool FrequencyResponseTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    // The extremes are members that carry over from tone to tone. Without this reset a second run
    // would be judged against the levels of the first.
    for (int channel = 0; channel < 2; ++channel) {
        minLevel[channel] = noMinimumYet;
        maxLevel[channel] = noMaximumYet;
    }
    measurementCaption = Translate("dB") + ": ";
    bool stereo = loopbacksteps::IsStereo(TestRecordingFormat);
    // With the extended set k runs from 1 to 4, otherwise from 0 to 3. Index 4 is the last of the
    // five entries, so a larger tonesPerRun would read past the tables.
    unsigned int firstTone = extFreq.GetValue() ? 1 : 0;
    Setup();
    loopbacksteps::MeasureOrCleanUpAndOfferRetry(
        *this,
        [&] {
            for (unsigned int k = firstTone; k < firstTone + tonesPerRun; ++k) {
                loopbacksteps::PlayAndRecord(card, referenceFiles[k], recordingMilliseconds, stereo, waveData,
                                             waveDataLength);
                CalculateFrequencyResponse(frequencies[k]);
            }
        },
        [&] { Cleanup(); }, nullptr);
    // Covers the measurement that went through; the lambda above is for one that failed.
    Cleanup();
    return true;
}

// `result` is written without a check and must point to a variable; Measure passes its own local.
void FrequencyResponseTest::CalculateSignalPower(int stride, int first, unsigned int frequency, long double* result) {
    *result = signalpower::ToneLevel(waveData, waveDataLength, stride, first, frequency);
}

void FrequencyResponseTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.SetOutputVolume(SoundCard::Master, SoundCard::Half);
    card.SetOutputVolume(loopbacksteps::outputFour, SoundCard::Half);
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
                               {audioxml::SelectAutoMuteHP, loopbacksteps::relayAutoMuteHP}});
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Wave, false);
    card.SetMute(loopbacksteps::outputFour, false);
    card.SetMute(SoundCard::Mic, false);
    card.WaveOpen();
}

void FrequencyResponseTest::Cleanup() {
    loopbacksteps::RestoreAfterToneMeasurement(DeviceUnderTest<SoundCard>(*this), ted, FBTRelay.GetValue());
}

// Returns true or throws, never false. It relies on the recording just made, so it has to run
// before the next PlayAndRecord.
bool FrequencyResponseTest::CalculateFrequencyResponse(unsigned int frequency) {
    bool stereo = loopbacksteps::IsStereo(TestRecordingFormat);
    // A format that is neither stereo nor mono leaves here unmeasured, with the extremes
    // untouched.
    if (!stereo && TestRecordingFormat.GetValue() != audioxml::SelectMono) return true;
    // Stereo samples alternate between the channels, hence a stride of 2 starting at 0 for left
    // and 1 for right. In mono the right level is a filler 0.0 that is neither tracked nor judged.
    long double left = Measure(stereo ? 2 : 1, 0, frequency);
    long double right = stereo ? Measure(2, 1, frequency) : 0.0L;
    TrackLevel(0, left);
    if (stereo) TrackLevel(1, right);
    // The caption grows with each tone. After mono levels of 72 and 65 it holds both numbers, and
    // since the error report is built from it, a failure lists the earlier tones too.
    measurementCaption += stereo ? strprintf("%3.2f,%3.2f ..  ", Printable(left), Printable(right))
                                 : strprintf("%3.2f ..  ", Printable(left));
    SetOperationCaption(measurementCaption);
    std::string report = "<br>measurements " + measurementCaption;
    bool dynamicRange = false;
    // An empty verdict means the limits hold so far. The flag is set just for a spread failure and
    // picks the error's title below.
    std::string verdict = stereo ? StereoVerdict(dynamicRange) : MonoVerdict(dynamicRange);
    std::ostringstream debugText;
    debugText << "One Channel(L) DB: " << left << "\n";
    if (stereo) debugText << "One Channel(R) DB: " << right << "\n";
    dbgprintf("%s", debugText.str().c_str());
    if (verdict.empty()) return true;
    throw VokError(dynamicRange ? "Out of dynamic range" : "Insufficient signal power", report + verdict, "");
}

// Checks the lowest level before the spread. With a minimum of 60 and a spread limit of 10, levels
// of 72 and 61 differ by 11 and fail as out of range, while 72 and 59 differ by 13 but are
// reported as insufficient power. Values equal to a limit pass.
std::string FrequencyResponseTest::MonoVerdict(bool& dynamicRange) const {
    long double spread = maxLevel[0] - minLevel[0];
    if (minPowerdB.GetValue() > minLevel[0])
        return strprintf("<br>measured: %3.2fdB<br>minimum: %ddB<br>", Printable(minLevel[0]), minPowerdB.GetValue());
    dynamicRange = spread > dynamicPower.GetValue();
    if (!dynamicRange) return "";
    return strprintf("<br>difference between measurements: %3.2fdB<br>maximum difference allowed: %ddB<br>",
                     Printable(spread), dynamicPower.GetValue());
}

// One failing channel is enough, and the text then shows both. Spreads are taken within a channel:
// left levels of 75 and 70 with right levels of 64 and 62 give 5 and 2 and pass a limit of 10,
// although the channels lie further apart from each other.
std::string FrequencyResponseTest::StereoVerdict(bool& dynamicRange) const {
    long double leftSpread = maxLevel[0] - minLevel[0];
    long double rightSpread = maxLevel[1] - minLevel[1];
    if (minPowerdB.GetValue() > minLevel[0] || minPowerdB.GetValue() > minLevel[1])
        return strprintf("<br>measured: (L)%3.2fdB (R)%3.2fdB <br>minimum: %ddB<br>", Printable(minLevel[0]),
                         Printable(minLevel[1]), minPowerdB.GetValue());
    dynamicRange = leftSpread > dynamicPower.GetValue() || rightSpread > dynamicPower.GetValue();
    if (!dynamicRange) return "";
    return strprintf(
        "<br>difference between measurements: (L)%3.2fdB (R)%3.2fdB <br>maximum difference allowed: %ddB<br>",
        Printable(leftSpread), Printable(rightSpread), dynamicPower.GetValue());
}

long double FrequencyResponseTest::Measure(int stride, int first, unsigned int frequency) {
    long double level = 0.0L;
    CalculateSignalPower(stride, first, frequency, &level);
    return level;
}

void FrequencyResponseTest::TrackLevel(int channel, long double level) {
    // Two independent tests are needed because the first tone must replace both starting points. A
    // first level of 72 sets minimum and maximum to 72, a spread of 0; a following 65 lowers the
    // minimum and makes it 7.
    if (level < minLevel[channel]) minLevel[channel] = level;
    if (level > maxLevel[channel]) maxLevel[channel] = level;
}
