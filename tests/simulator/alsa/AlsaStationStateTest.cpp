// What the loopback station hears of an ALSA card's capture path: the selected input, its
// gain, boost and monitor, for each gain model, through the station's own path prediction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tests/harness/BenchFixture.h"
#include "simulator/alsa/AlsaStationState.h"
#include "simulator/alsa/AmixerLayout.h"
#include "simulator/station/LoopbackStation.h"

namespace {

using Setup = std::function<void(FakeAlsaControl&)>;

struct PathRow {
    const char* label;
    FakeAlsaCard (*card)();
    Setup setup;
    const char* input;
    int levelPercent;
    double boostDecibels;
    bool monitored;
    // Of a tone played on both channels into a mono recording through a line-out loopback
    // plugged into the microphone jack.
    double gain;
};

void PrintTo(const PathRow& row, std::ostream* out) { *out << row.label; }

void Nothing(FakeAlsaControl&) {}

// The laptop with its outputs at full level (Master and the headphone jack, where the station's
// line-out cable goes) and the jack's microphone chosen as the component should leave it: ADC
// switch on at full gain, boost off.
void LaptopMic(FakeAlsaControl& card) {
    card.SetValues("Master Playback Volume", {87, 87});
    card.SetValues("Headphone Playback Volume", {87, 87});
    card.SetValues("Input Source", {1});
    card.SetValues("Capture Switch", {1, 1});
    card.SetValues("Capture Volume", {63, 63});
    card.SetValues("Mic Boost Volume", {0, 0});
}

Setup LaptopMicAnd(Setup more) {
    return [more](FakeAlsaControl& card) {
        LaptopMic(card);
        more(card);
    };
}

void HeadsetFull(FakeAlsaControl& card) { card.SetValues("PCM Playback Volume", {37, 37}); }

Setup HeadsetAnd(Setup more) {
    return [more](FakeAlsaControl& card) {
        HeadsetFull(card);
        more(card);
    };
}

FakeAlsaCard TypicalSwitches() { return FakeAlsaCard::Typical(FakeCaptureLayout::PerInputSwitches); }

const PathRow pathRows[] = {
    {"laptop as found: internal mic, ADC switch off", &FakeAlsaCard::HdaLaptop, Nothing, "Internal Mic", 0, 0, false,
     0},
    {"laptop mic chosen", &FakeAlsaCard::HdaLaptop, LaptopMic, "Mic", 100, 0, false, 1.0},
    {"laptop mic, ADC at half", &FakeAlsaCard::HdaLaptop, LaptopMicAnd([](FakeAlsaControl& c) {
         c.SetValues("Capture Volume", {32, 32});
     }),
     "Mic", 51, 0, false, 0.51},
    {"laptop mic, ADC switch off", &FakeAlsaCard::HdaLaptop, LaptopMicAnd([](FakeAlsaControl& c) {
         c.SetValues("Capture Switch", {0, 0});
     }),
     "Mic", 0, 0, false, 0},
    {"laptop mic, boost left at 2", &FakeAlsaCard::HdaLaptop, LaptopMicAnd([](FakeAlsaControl& c) {
         c.SetValues("Mic Boost Volume", {2, 2});
     }),
     "Mic", 100, 20, false, 10.0},
    {"laptop mic, master muted", &FakeAlsaCard::HdaLaptop, LaptopMicAnd([](FakeAlsaControl& c) {
         c.SetValues("Master Playback Switch", {0, 0});
     }),
     "Mic", 100, 0, false, 0},
    {"laptop mic, headphone jack at half", &FakeAlsaCard::HdaLaptop, LaptopMicAnd([](FakeAlsaControl& c) {
         c.SetValues("Headphone Playback Volume", {44, 44});
     }),
     "Mic", 100, 0, false, 0.51},
    {"laptop mic, headphone jack switched off", &FakeAlsaCard::HdaLaptop, LaptopMicAnd([](FakeAlsaControl& c) {
         c.SetValues("Headphone Playback Switch", {0, 0});
     }),
     "Mic", 100, 0, false, 0},
    {"laptop mic, speaker off: not the cable's jack", &FakeAlsaCard::HdaLaptop, LaptopMicAnd([](FakeAlsaControl& c) {
         c.SetValues("Speaker Playback Switch", {0, 0});
     }),
     "Mic", 100, 0, false, 1.0},
    {"laptop mic monitored at full", &FakeAlsaCard::HdaLaptop, LaptopMicAnd([](FakeAlsaControl& c) {
         c.SetValues("Mic Playback Switch", {1, 1});
         c.SetValues("Mic Playback Volume", {31, 31});
     }),
     "Mic", 100, 0, true, 2.0},
    {"laptop internal mic chosen, all else right", &FakeAlsaCard::HdaLaptop,
     LaptopMicAnd([](FakeAlsaControl& c) { c.SetValues("Input Source", {0}); }), "Internal Mic", 100, 0, false, 0},
    {"headset as found", &FakeAlsaCard::UsbHeadset, HeadsetFull, "Mic", 50, 0, false, 0.5},
    {"headset sidetone on", &FakeAlsaCard::UsbHeadset,
     HeadsetAnd([](FakeAlsaControl& c) { c.SetValues("Mic Playback Switch", {1}); }), "Mic", 50, 0, true, 0.5 * 1.52},
    {"headset capture switch off", &FakeAlsaCard::UsbHeadset,
     HeadsetAnd([](FakeAlsaControl& c) { c.SetValues("Mic Capture Switch", {0}); }), "", 0, 0, false, 0},
    // OSS emulation: the microphone's level is its playback volume and its switches count for
    // nothing, however the typical card has its loopback switch on.
    {"typical card, mic switch on", &TypicalSwitches,
     [](FakeAlsaControl& c) {
         c.SetValues("Mic Capture Switch", {1, 1});
     },
     "Mic", 50, 0, false, 0.125},
    {"typical card, nothing chosen", &TypicalSwitches, Nothing, "", 0, 0, false, 0},
};

class AlsaStationStatePath : public BenchFixture, public testing::WithParamInterface<PathRow> {};

StationCabling MicLoopback() {
    StationCabling cabling;
    cabling.lineLoopback = StationInput::Mic;
    return cabling;
}

}  // namespace

TEST_P(AlsaStationStatePath, GivesTheStationTheCardsCapturePath) {
    const PathRow& row = GetParam();
    FakeAlsaControl& card = AddAlsaCard(row.card());
    row.setup(card);
    AlsaStationState state(card, AddPorts());
    const AlsaCapturePath path = state.CapturePath();
    EXPECT_EQ(path.input, row.input);
    EXPECT_EQ(path.levelPercent[0], row.levelPercent);
    EXPECT_EQ(path.levelPercent[1], row.levelPercent);
    EXPECT_DOUBLE_EQ(path.boostDecibels, row.boostDecibels);
    EXPECT_EQ(path.monitored, row.monitored);

    LoopbackStation station(state, state, 1);
    station.SetCabling(MicLoopback());
    const StationPaths paths = station.Paths(1);
    EXPECT_NEAR(paths.PathGain(0, 0), row.gain, 1e-9);
    EXPECT_EQ(paths.monitorFeedback, row.monitored);
}

INSTANTIATE_TEST_SUITE_P(Cards, AlsaStationStatePath, testing::ValuesIn(pathRows));

namespace {

class AlsaStationStateRecording : public BenchFixture {
protected:
    // The share of a half-second recording's samples at the ends of the 8-bit range.
    double ClippedShare(FakeAlsaControl& card, SimulatedPorts& ports) {
        AlsaStationState state(card, ports);
        LoopbackStation station(state, state, 1);
        station.SetCabling(MicLoopback());
        auto tone = std::make_shared<ReferenceSignal>();
        tone->channels = 2;
        for (int n = 0; n < 22050; ++n)
            for (int c = 0; c < 2; ++c)
                tone->samples.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * 1000 * n / 22050.0)));
        RecordingFormat format;
        const std::vector<unsigned char> recorded = station.Record(tone, format, 11025);
        const auto clipped =
            std::count_if(recorded.begin(), recorded.end(), [](unsigned char s) { return s == 0 || s == 255; });
        return static_cast<double>(clipped) / static_cast<double>(recorded.size());
    }
};

}  // namespace

// A boost the component leaves on drives the recording into clipping, where the same tone
// without it is recorded clean.
TEST_F(AlsaStationStateRecording, ABoostLeftOnClipsTheRecording) {
    FakeAlsaControl& card = AddAlsaCard(FakeAlsaCard::HdaLaptop());
    SimulatedPorts& ports = AddPorts();
    LaptopMic(card);
    EXPECT_EQ(ClippedShare(card, ports), 0.0);
    card.SetValues("Mic Boost Volume", {2, 2});
    EXPECT_GT(ClippedShare(card, ports), 0.5);
}

// The station's log line for a recording says when the card fed the input back to itself.
TEST_F(AlsaStationStateRecording, AMonitoredInputIsNamedInTheRecordingsSummary) {
    FakeAlsaControl& card = AddAlsaCard(FakeAlsaCard::UsbHeadset(), 0, "");
    AlsaStationState state(card, AddPorts());
    LoopbackStation station(state, state, 1);
    station.SetCabling(MicLoopback());
    for (bool sidetone : {false, true}) {
        card.SetValues("Mic Playback Switch", {sidetone ? 1 : 0});
        const std::string summary = station.StartRecording(nullptr, RecordingFormat())->Summary();
        EXPECT_EQ(summary.find(", monitor feedback") != std::string::npos, sidetone) << summary;
    }
}

namespace {

struct JackRow {
    const char* layout;  // a file of the real machines' layouts
    const char* output;  // "" : the jack of Master alone
    const char* mic;
    const char* line;
};

void PrintTo(const JackRow& row, std::ostream* out) { *out << row.layout; }

// Where the station's cables go on real machines' codecs, as its README tells.
const JackRow jackRows[] = {
    // "Input Source" offers only the front panel's microphone; no line input.
    {"alc262-sony-vaio-vgn-sr19xn.txt", "Headphone", "Front Mic", ""},
    // A combined jack: the headset's microphone before the headphone jack's own.
    {"alc255-dell-inspiron-3541-ccert-201403-14859.txt", "Headphone", "Headset Mic", ""},
    // One capture path the codec switches among its microphones: the jack's "Mic".
    {"92hd81b1x5-dell-vostro-3500-ccert-201001-4959.txt", "Headphone", "Mic", ""},
    // Only the laptop's own and the docking station's microphones.
    {"cx20585-lenovo-thinkpad-t410-ccert-201101-7180.txt", "Headphone", "", ""},
    // A desktop: its line-out is "Front"; one path, to its line input, as it has no microphone.
    {"alc662-hp-rp5800.txt", "Front", "", "Line"},
    // A selector of the microphone and the line input, and no output jack of its own.
    {"stac9221-mac-mini-core2-duo.txt", "Front", "Mic", "Line"},
};

class AlsaStationJacks : public testing::TestWithParam<JackRow> {};

}  // namespace

TEST_P(AlsaStationJacks, AreTheCodecsOwnByTheStationsRule) {
    if (MixerLayoutDirectory().empty()) GTEST_SKIP() << "no mixer layouts on this machine";
    const FakeAlsaCard card = AmixerLayout::OfFile(MixerLayoutDirectory() + "/" + GetParam().layout).cards.front();
    EXPECT_EQ(AlsaStationState::CableOutputOf(card), GetParam().output);
    EXPECT_EQ(AlsaStationState::CabledJackOf(card, StationInput::Mic), GetParam().mic);
    EXPECT_EQ(AlsaStationState::CabledJackOf(card, StationInput::Line), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(RealMachines, AlsaStationJacks, testing::ValuesIn(jackRows));
