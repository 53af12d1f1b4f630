/*
 * Checks how AlsaMixer turns OSS-style requests, such as "vol" or "mic" with percent levels, into
 * writes on a card's ALSA controls. Fake cards hold the control values and log the writes; they
 * come from typical layouts, from files of real machines' layouts, or from text built here in
 * amixer's format. A test adds a card, drives a mixer on card 0, then compares the values left on
 * the card. Runs opened by BeginRun and closed by EndRun decide when the user's own settings
 * return.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/hardware/alsa/AlsaMixer.h"
#include "common/VokError.h"
#include "simulator/alsa/AmixerLayout.h"
#include "tests/harness/BenchFixture.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using Values = std::vector<long>;

class AlsaMixerTest : public BenchFixture {
protected:
    // Adds a card whose volume controls go from 0 to maximum. The default of 127 makes percent and
    // raw value differ, so a missing conversion shows up.
    FakeAlsaControl& AddCard(FakeCaptureLayout layout = FakeCaptureLayout::PerInputSwitches, long maximum = 127) {
        FakeAlsaControl& control = AddAlsaCard(FakeAlsaCard::Typical(layout, maximum));
        return control;
    }
};

}  // namespace

// Levels are scaled to the control's range and rounded to the nearest step: on 0 to 127, 60
// percent is 76.2 and becomes 76, 40 percent is 50.8 and becomes 51, and 50 percent is 63.5 and
// becomes 64. Inputs such as "mic" set both their playback and their capture volume, "rec" the
// capture volume alone.
TEST_F(AlsaMixerTest, WritesTheLevelsOnThePlaybackAndCaptureVolumesOfTheElement) {
    const struct {
        const char* ossName;
        int left;
        int right;
        const char* element;  // every control written belongs to it
        std::vector<std::pair<std::string, Values>> expected;
    } cases[] = {
        {"pcm", 60, 40, "PCM", {{"PCM Playback Volume", {76, 51}}}},
        {"vol", 100, 0, "Master", {{"Master Playback Volume", {127, 0}}}},
        {"mic", 50, 50, "Mic", {{"Mic Playback Volume", {64, 64}}, {"Mic Capture Volume", {64, 64}}}},
        {"video", 25, 75, "Aux", {{"Aux Playback Volume", {32, 95}}, {"Aux Capture Volume", {32, 95}}}},
        {"rec", 50, 50, "Capture", {{"Capture Volume", {64, 64}}}},
        // An OSS driver keeps at most 100 percent a side.
        {"cd", 150, 101, "CD", {{"CD Playback Volume", {127, 127}}, {"CD Capture Volume", {127, 127}}}},
    };
    FakeAlsaControl& control = AddCard();
    AlsaMixer mixer(0);
    for (const auto& row : cases) {
        // All rows share one card, so the log is emptied to hold only the writes of the current
        // row.
        control.ClearWrites();
        mixer.SetVolume(row.ossName, row.left, row.right);
        for (const auto& [element, values] : row.expected) EXPECT_EQ(control.Values(element), values) << element;
        ASSERT_THAT(control.Writes(), testing::Not(IsEmpty())) << row.ossName;
        // The space after the element's name keeps out controls whose name merely begins with the
        // same letters.
        for (const std::string& write : control.Writes())
            EXPECT_EQ(write.rfind(std::string(row.element) + " ", 0), 0u) << row.ossName << ": " << write;
    }
    // 63 is the card's starting level; setting 50 percent would have left 64, so the two cannot be
    // confused.
    EXPECT_EQ(control.Values("Line Playback Volume"), (Values{63, 63})) << "an element nobody set";
}

// With only 32 steps, a percent value does not survive the trip through the card: 33 percent
// becomes step 10, which is nearest to 32 percent. The exact word must therefore be remembered,
// and outside the object that wrote it, since a second AlsaMixer does the reading. The right side
// is in the high byte, so 33 left and 7 right read as 7 * 256 + 33 = 1825.
TEST_F(AlsaMixerTest, ReadsBackTheLevelWordItWrote) {
    FakeAlsaControl& control = AddCard(FakeCaptureLayout::PerInputSwitches, 31);
    AlsaMixer mixer(0);
    for (const char* name : {"vol", "mic", "rec"})
        for (int left : {0, 1, 33, 99})
            for (int right : {7, 50, 100}) {
                mixer.SetVolume(name, left, right);
                EXPECT_EQ(AlsaMixer(0).GetVolume(name), right * 256 + left) << name << " " << left << "/" << right;
            }
    EXPECT_THAT(control.UnknownRequests(), IsEmpty());
}

TEST_F(AlsaMixerTest, ReadsALevelSetElsewhereAsTheNearestPercent) {
    FakeAlsaControl& control = AddCard(FakeCaptureLayout::PerInputSwitches, 31);
    AlsaMixer mixer(0);
    mixer.SetVolume("pcm", 50, 50);
    // Changes the card behind the mixer's back. 50 percent had put both sides at 16, so the
    // remembered level no longer fits and the card's values count: 31 of 31 is 100 percent, and 8
    // of 31 is 25.8, read as 26.
    ASSERT_TRUE(control.SetValues("PCM Playback Volume", {31, 8}));
    EXPECT_EQ(mixer.GetVolume("pcm"), 26 * 256 + 100);
    ASSERT_TRUE(control.SetValues("Capture Volume", {0, 16}));
    EXPECT_EQ(mixer.GetVolume("rec"), 52 * 256 + 0);
}

TEST_F(AlsaMixerTest, SkipsAnElementTheCardLacksWithOneDebugLine) {
    FakeAlsaControl& control = AddCard();
    BenchDebugLog& debug = CaptureDebugOutput();
    AlsaMixer mixer(0);
    mixer.SetVolume("synth", 50, 50);
    EXPECT_THAT(control.Writes(), IsEmpty());
    ASSERT_EQ(debug.Lines().size(), 1u);
    EXPECT_THAT(debug.Lines()[0], HasSubstr("\"Synth\""));
    // Cleared so that the line from reading is counted apart from the line from writing.
    debug.Clear();
    EXPECT_EQ(mixer.GetVolume("synth"), 0);
    EXPECT_EQ(debug.Lines().size(), 1u);
}

TEST_F(AlsaMixerTest, WithoutACardChangesNothingAndReadsZero) {
    AddAlsaCard(FakeAlsaCard::Typical(FakeCaptureLayout::PerInputSwitches));
    // A card exists, but not under this number. None of the calls may throw, and the level reads
    // as 0.
    AlsaMixer missing(3);
    missing.SetVolume("vol", 50, 50);
    missing.SelectLine("mic");
    missing.SetMute("vol", true);
    EXPECT_EQ(missing.GetVolume("vol"), 0);
}

TEST_F(AlsaMixerTest, MutesThroughThePlaybackSwitch) {
    FakeAlsaControl& control = AddCard();
    AlsaMixer mixer(0);
    mixer.SetMute("vol", true);
    EXPECT_EQ(control.Values("Master Playback Switch"), (Values{0, 0}));
    // Turned off directly on the card, so that unmuting the line is a visible change. Master must
    // stay muted meanwhile, as each element has its own switch.
    ASSERT_TRUE(control.SetValues("Line Playback Switch", {0, 0}));
    mixer.SetMute("line", false);
    EXPECT_EQ(control.Values("Line Playback Switch"), (Values{1, 1}));
    EXPECT_EQ(control.Values("Master Playback Switch"), (Values{0, 0}));
    mixer.SetMute("vol", false);
    EXPECT_EQ(control.Values("Master Playback Switch"), (Values{1, 1}));
    EXPECT_EQ(control.Values("Master Playback Volume"), (Values{63, 63})) << "muting keeps the level";
}

namespace {

// What each capture-selection layout holds after the input was selected.
struct SelectionRow {
    FakeCaptureLayout layout;
    const char* ossName;
    // The first entry has to be the control that makes the selection, because the test looks for
    // it in the write log. The others are compared by value only.
    std::vector<std::pair<std::string, Values>> expected;
};

class AlsaMixerSelection : public BenchFixture, public testing::WithParamInterface<SelectionRow> {};

// With a switch for each input, the chosen one goes on, the others go off, and the general
// "Capture Switch" must be on as well. With a source list the value is an item's position, which
// depends on the card: "line" is 2 in one layout and 1 in the other.
const SelectionRow selectionRows[] = {
    {FakeCaptureLayout::PerInputSwitches,
     "line",
     {{"Line Capture Switch", {1, 1}},
      {"Mic Capture Switch", {0, 0}},
      {"CD Capture Switch", {0, 0}},
      {"Aux Capture Switch", {0, 0}},
      {"Capture Switch", {1, 1}}}},
    {FakeCaptureLayout::PerInputSwitches,
     "mic",
     {{"Mic Capture Switch", {1, 1}}, {"Line Capture Switch", {0, 0}}, {"Capture Switch", {1, 1}}}},
    {FakeCaptureLayout::PerInputSwitches, "video", {{"Aux Capture Switch", {1, 1}}, {"Mic Capture Switch", {0, 0}}}},
    {FakeCaptureLayout::CaptureSourceList, "line", {{"Capture Source", {2}}}},
    {FakeCaptureLayout::CaptureSourceList, "cd", {{"Capture Source", {1}}}},
    {FakeCaptureLayout::CaptureSourceList, "video", {{"Capture Source", {3}}}},
    {FakeCaptureLayout::InputSourceEnum, "mic", {{"Input Source", {0}}}},
    {FakeCaptureLayout::InputSourceEnum, "line", {{"Input Source", {1}}}},
    {FakeCaptureLayout::InputSourceEnum, "cd", {{"Input Source", {2}}}},
    {FakeCaptureLayout::InputSourceEnum, "video", {{"Input Source", {3}}}},
};

}  // namespace

TEST_P(AlsaMixerSelection, LandsOnTheElementsOfTheCardsLayout) {
    const SelectionRow& row = GetParam();
    FakeAlsaControl& control = AddAlsaCard(FakeAlsaCard::Typical(row.layout));
    // Start from another choice, so that every expected value is a change.
    AlsaMixer(0).SelectLine(std::string(row.ossName) == "cd" ? "line" : "cd");
    AlsaMixer(0).SelectLine(row.ossName);
    for (const auto& [element, values] : row.expected) EXPECT_EQ(control.Values(element), values) << element;
    // The chosen input changed with this selection, so the card saw it written.
    const auto& [chosen, chosenValues] = row.expected.front();
    // Builds the log's form of a write, for example "Line Capture Switch=1,1" or "Capture
    // Source=2". The log also covers the first selection, hence a search for one entry rather than
    // a comparison of the whole list.
    std::string written = chosen + "=";
    for (std::size_t i = 0; i < chosenValues.size(); ++i) written += (i ? "," : "") + std::to_string(chosenValues[i]);
    EXPECT_THAT(control.Writes(), testing::Contains(written));
    EXPECT_THAT(control.UnknownRequests(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, AlsaMixerSelection, testing::ValuesIn(selectionRows));

// An input the card does not offer leaves the current source alone and is reported once, without
// an exception.
TEST_F(AlsaMixerTest, SkipsASourceTheCardCannotRecordFrom) {
    FakeAlsaControl& control = AddCard(FakeCaptureLayout::InputSourceEnum);
    BenchDebugLog& debug = CaptureDebugOutput();
    AlsaMixer(0).SelectLine("synth");
    EXPECT_THAT(control.Writes(), IsEmpty());
    EXPECT_EQ(debug.Lines().size(), 1u);
}

// The user's mixer between runs: what a run changed goes back when the last run on the card ends,
// and what is changed outside any run stays.
TEST_F(AlsaMixerTest, PutsBackWhatTheRunsChangedWhenTheLastOfThemEnds) {
    // Two runs overlap here. The first EndRun leaves everything as it is, and the second restores
    // what either run changed, including the PCM level set between the two ends.
    FakeAlsaControl& control = AddCard(FakeCaptureLayout::CaptureSourceList);
    AlsaMixer mixer(0);
    mixer.BeginRun();
    mixer.SetVolume("vol", 20, 80);
    mixer.BeginRun();
    mixer.SetMute("vol", true);
    mixer.SelectLine("cd");
    mixer.EndRun();
    EXPECT_EQ(control.Values("Master Playback Switch"), (Values{0, 0})) << "a run still goes on";
    mixer.SetVolume("pcm", 10, 10);
    mixer.EndRun();
    EXPECT_EQ(control.Values("Master Playback Volume"), (Values{63, 63}));
    EXPECT_EQ(control.Values("Master Playback Switch"), (Values{1, 1}));
    EXPECT_EQ(control.Values("PCM Playback Volume"), (Values{63, 63}));
    EXPECT_EQ(control.Values("Capture Source"), (Values{0}));
    EXPECT_EQ(control.Values("Capture Switch"), (Values{1, 1}));

    // No run is open any more, so this mute belongs to the user. The EndRun after it has no
    // matching BeginRun and must put nothing back.
    mixer.SetMute("vol", true);
    mixer.EndRun();
    EXPECT_EQ(control.Values("Master Playback Switch"), (Values{0, 0})) << "set outside any run";
}

namespace {

struct LayoutSelection {
    const char* layout;  // a file of the real machines' layouts
    const char* ossName;
    // The element expected on afterwards ("Headset Mic Capture Switch"), or the source item;
    // empty: the card has no such input and its recording refuses.
    const char* element;
    std::vector<long> values;
};

// GoogleTest finds this printer through the namespace of the type, so it must stay in the same
// one. It names the layout and the input in the output in place of the raw bytes of the row.
void PrintTo(const LayoutSelection& row, std::ostream* out) { *out << row.layout << " " << row.ossName; }

const LayoutSelection layoutSelections[] = {
    // A combined jack's microphone by its own capture switch, before the headphone jack's.
    {"alc255-dell-inspiron-3541-ccert-201403-14859.txt", "mic", "Headset Mic Capture Switch", {1}},
    {"alc255-dell-inspiron-3541-ccert-201403-14859.txt", "mic", "Headphone Mic Capture Switch", {0}},
    // The line input through "Input Source" ("Mic", "Line").
    {"stac9221-mac-mini-core2-duo.txt", "line", "Input Source", {1}},
    // "Input Source" offers the front panel's microphone alone: no line input.
    {"alc262-sony-vaio-vgn-sr19xn.txt", "line", "", {}},
    // Only the laptop's own and the docking station's microphones: none a cable reaches.
    {"cx20585-lenovo-thinkpad-t410-ccert-201101-7180.txt", "mic", "", {}},
    // One capture path: nothing to select, the ADC switched on.
    {"92hd81b1x5-dell-vostro-3500-ccert-201001-4959.txt", "mic", "Capture Switch", {1, 1}},
};

class AlsaMixerOnALayout : public BenchFixture, public testing::WithParamInterface<LayoutSelection> {};

}  // namespace

TEST_P(AlsaMixerOnALayout, SelectsTheInputOfItsKindOrRefusesToRecordWithoutOne) {
    // The layout files may be absent on a machine; the check has to come before a path is built
    // from the directory.
    if (MixerLayoutDirectory().empty()) GTEST_SKIP() << "no mixer layouts on this machine";
    const LayoutSelection& row = GetParam();
    FakeAlsaControl& control =
        AddAlsaCard(AmixerLayout::OfFile(MixerLayoutDirectory() + "/" + row.layout).cards.front());
    AlsaMixer mixer(0);
    mixer.BeginRun();
    // Selecting an input the card lacks does not throw here. The mixer remembers the failure, and
    // CheckRecordingInput raises it when recording is about to matter.
    mixer.SelectLine(row.ossName);
    if (std::string(row.element).empty()) {
        EXPECT_THROW(mixer.CheckRecordingInput(), VokError);
    } else {
        EXPECT_NO_THROW(mixer.CheckRecordingInput());
        EXPECT_EQ(control.Values(row.element), row.values);
    }
    mixer.EndRun();
    // Holds for every row: in those without an input, the same check threw just before EndRun.
    EXPECT_NO_THROW(mixer.CheckRecordingInput()) << "a run's end forgets the missing input";
}

INSTANTIATE_TEST_SUITE_P(RealMachines, AlsaMixerOnALayout, testing::ValuesIn(layoutSelections));

namespace {

// Blocks of a layout as amixer prints them, each level of 0 - 100.
std::string Block(const char* name, const char* capabilities, bool stereo) {
    // Each block starts at 80 with its switch on. Because the range is 0 to 100, percent and raw
    // value are the same number, and 47 percent is expected as 47.
    return std::string("Simple mixer control '") + name + "',0\n  Capabilities: " + capabilities +
           "\n  Playback channels: " + (stereo ? "Front Left - Front Right" : "Mono") +
           "\n  Limits: Playback 0 - 100\n" +
           (stereo ? "  Front Left: Playback 80 [80%] [on]\n  Front Right: Playback 80 [80%] [on]\n"
                   : "  Mono: Playback 80 [80%] [on]\n");
}

// These strings must be defined above oneSideRows, which copies them while the file's globals are
// initialised in order.
const std::string joinedMaster = Block("Master", "pvolume pvolume-joined pswitch pswitch-joined", false);
const std::string pcm = Block("PCM", "pvolume", true);

struct OneSideRow {
    const char* what;
    std::string layout;
    int left;
    int right;
    std::vector<std::pair<std::string, Values>> expected;
};

void PrintTo(const OneSideRow& row, std::ostream* out) { *out << row.what; }

// A one-value Master cannot silence one side. If the headphone jack has a volume for each side,
// the jack takes 47 and 0 and Master goes to 100, so the level is not lowered twice. If the jack
// has only switches, Master takes 47 and the switches pick the side. With neither, 0 on the left
// and 47 on the right leave Master at 0, and PCM is not used as a substitute.
const OneSideRow oneSideRows[] = {
    {"a one-value Master, the jack's volume for each side",
     joinedMaster + Block("Headphone", "pvolume pswitch", true) + pcm,
     47,
     0,
     {{"Headphone Playback Volume", {47, 0}}, {"Master Playback Volume", {100}}}},
    {"a one-value Master, the jack's switch for each side",
     joinedMaster + Block("Headphone", "pswitch", true) + pcm,
     0,
     47,
     {{"Master Playback Volume", {47}}, {"Headphone Playback Switch", {0, 1}}}},
    {"a one-value Master and nothing of each side", joinedMaster + pcm, 0, 47, {{"Master Playback Volume", {0}}}},
    {"a Master of switches for each side only",
     Block("Master", "pswitch", true) + pcm,
     47,
     0,
     {{"Master Playback Switch", {1, 0}}}},
    {"neither Master nor a jack", pcm, 47, 0, {{"PCM Playback Volume", {80, 80}}}},
};

class AlsaMixerOneSide : public BenchFixture, public testing::WithParamInterface<OneSideRow> {};

}  // namespace

// The master level of one side alone (the fidelity crosstalk test's) goes where the card can
// set a side apart; both sides at one level again open every side.
TEST_P(AlsaMixerOneSide, PlaysTheSideAskedWhereTheCardCanSetItApart) {
    const OneSideRow& row = GetParam();
    FakeAlsaControl& control = AddAlsaCard(AmixerLayout::OfText(row.layout, row.what).cards.front());
    AlsaMixer mixer(0);
    mixer.SetVolume("vol", row.left, row.right);
    for (const auto& [element, values] : row.expected) EXPECT_EQ(control.Values(element), values) << element;
    // Equal levels must undo the one-sided state, or a side switched off before would stay silent.
    mixer.SetVolume("vol", 50, 50);
    for (const char* element : {"Headphone Playback Switch", "Master Playback Switch"}) {
        const Values values = control.Values(element);
        // Going through the values one by one suits both the joined Master switch, which has one
        // value, and the jack's, which has two.
        for (long value : values) EXPECT_EQ(value, 1) << element;
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, AlsaMixerOneSide, testing::ValuesIn(oneSideRows));
