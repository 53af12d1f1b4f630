/*
 * Checks the mixer functions in two steps: first the pure lookups from names, steps and line
 * numbers, then the requests that reach a FakeMixer node. A volume or source call turns a channel
 * name into its OSS number, opens the node named by the global mixer_device and sends one request,
 * which the fake logs as text. The level word holds the right side in the high byte and the left
 * in the low one. Because mixer_device is shared by the whole program, the fixture saves and
 * restores it around each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/hardware/Mixer.h"
#include "tests/harness/BenchFixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

using Channels = SoundCardChannels;

namespace {

// The OSS channel list, in channel order.
const std::vector<std::string> ossChannelNames = {"vol",   "bass",  "treble", "synth",  "pcm",  "speaker", "line",
                                                  "mic",   "cd",    "mix",    "pcm2",   "rec",  "igain",   "ogain",
                                                  "line1", "line2", "line3",  "dig1",   "dig2", "dig3",    "phin",
                                                  "phout", "video", "radio",  "monitor"};

}  // namespace

// The position in ossChannelNames is the expected number. The size is checked first, so the loop
// cannot index past the list.
TEST(GetLine, FindsEachOssChannelAtItsNumber) {
    ASSERT_EQ(ossChannelNames.size(), static_cast<std::size_t>(mixerChannelCount));
    for (int channel = 0; channel < mixerChannelCount; ++channel)
        EXPECT_EQ(GetLine(ossChannelNames[channel]), channel) << ossChannelNames[channel];
}

// 25 is one past the last channel, 24, and means "not found". The match is exact: a capital
// letter, a trailing blank or an added digit is enough to miss.
TEST(GetLine, AnswersTwentyFiveForNamesNotInTheTable) {
    for (const char* name : {"Vol", "PCM", "", "pcm ", "master", "monitor2"})
        EXPECT_EQ(GetLine(name), 25) << '"' << name << '"';
}

// The search runs in table order and stops at the match: "pcm" is number 4, so five comparisons
// are logged.
TEST(GetLine, WritesOneDebugLinePerComparison) {
    BenchDebugLog debug;
    EXPECT_EQ(GetLine("pcm"), 4);
    EXPECT_THAT(debug.Lines(),
                ElementsAre("looking for: [pcm], array: [vol]\n", "looking for: [pcm], array: [bass]\n",
                            "looking for: [pcm], array: [treble]\n", "looking for: [pcm], array: [synth]\n",
                            "looking for: [pcm], array: [pcm]\n"));
}

// A name that is not there costs one line for each of the 25 entries, from "vol" to "monitor".
TEST(GetLine, ComparesWithEveryEntryBeforeGivingUp) {
    BenchDebugLog debug;
    EXPECT_EQ(GetLine("Vol"), 25);
    std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines.front(), "looking for: [Vol], array: [vol]\n");
    EXPECT_EQ(lines.back(), "looking for: [Vol], array: [monitor]\n");
}

// Values outside the named steps, such as 5, -1 or 1000, must give 25 and not 0 or an error.
TEST(VolumeToPercent, GivesTheStepsPercentAndAQuarterForAnythingElse) {
    const struct {
        int volume;
        int percent;
    } cases[] = {{Channels::Off, 0},
                 {Channels::Quarter, 25},
                 {Channels::Half, 50},
                 {Channels::ThreeQuarters, 75},
                 {Channels::Full, 100},
                 {5, 25},
                 {-1, 25},
                 {1000, 25}};
    for (const auto& row : cases)
        EXPECT_EQ(VolumeToPercent(static_cast<Channels::Volume>(row.volume)), row.percent) << row.volume;
}

// The rows with 4 and -1 lie outside the named lines: an output then falls back to "vol" and an
// input to "rec".
TEST(LineNames, NameTheMixerChannelOfEachOutputAndInput) {
    const struct {
        int value;
        const char* output;
        const char* input;
    } cases[] = {{0, "vol", "mic"},  {1, "pcm", "line"}, {2, "synth", "cd"},
                 {3, "cd", "video"}, {4, "vol", "rec"},  {-1, "vol", "rec"}};
    for (const auto& row : cases) {
        EXPECT_EQ(OutputLineName(static_cast<Channels::Output>(row.value)), row.output) << row.value;
        EXPECT_EQ(InputLineName(static_cast<Channels::Input>(row.value)), row.input) << row.value;
    }
}

TEST(MixerDevice, StartsAsTheOssMixer) { EXPECT_EQ(mixer_device, "/dev/mixer"); }

// Each test gets a fresh mixer node and leaves mixer_device as it found it.
class MixerBench : public BenchFixture {
protected:
    // The path is saved after the base has set up its bench, so TearDown puts back what the test
    // body started with.
    void SetUp() override {
        BenchFixture::SetUp();
        savedDevice = mixer_device;
    }
    void TearDown() override { mixer_device = savedDevice; }

    std::string savedDevice;
};

// The arguments are left, then right: left 60 is 0x3c, right 40 is 0x28, which gives 0x283c.
// Unequal sides would reveal a swap.
TEST_F(MixerBench, SetVolumeWritesRightTimes256PlusLeftToTheChannel) {
    FakeMixer& mixer = AddMixer();
    SetVolume(OutputLineName(Channels::Wave), 60, 40);
    EXPECT_THAT(mixer.Writes(), ElementsAre("write ch=4 value=0x283c"));
    EXPECT_EQ(mixer.Level(4), 40 * 256 + 60);
}

TEST_F(MixerBench, HalfMicVolumeIsFiftyOnBothSides) {
    FakeMixer& mixer = AddMixer();
    int percent = VolumeToPercent(Channels::Half);
    SetVolume(InputLineName(Channels::Mic), percent, percent);
    EXPECT_THAT(mixer.Writes(), ElementsAre("write ch=7 value=0x3232"));
    EXPECT_EQ(mixer.Level(7), 50 * 256 + 50);
}

// Goes from component line to OSS channel number through the name. Left 1 and right 2 give 0x201
// in each row, so only the channel differs.
TEST_F(MixerBench, EachComponentChannelReachesItsOssChannel) {
    FakeMixer& mixer = AddMixer();
    const struct {
        std::string name;
        int channel;
    } cases[] = {{OutputLineName(Channels::Master), 0},
                 {OutputLineName(Channels::Wave), 4},
                 {OutputLineName(Channels::Synth), 3},
                 {OutputLineName(Channels::Output::CD), 8},
                 {InputLineName(Channels::Mic), 7},
                 {InputLineName(Channels::Line), 6},
                 {InputLineName(Channels::Input::CD), 8},
                 {InputLineName(Channels::Aux), 22},
                 {InputLineName(static_cast<Channels::Input>(4)), 11}};
    for (const auto& row : cases) {
        // Drops the previous row's entry, so that ElementsAre sees just the one write of this row.
        mixer.ClearWrites();
        SetVolume(row.name, 1, 2);
        EXPECT_THAT(mixer.Writes(), ElementsAre("write ch=" + std::to_string(row.channel) + " value=0x201"))
            << row.name;
    }
}

// The mask has a single bit, 1 shifted by the channel number: the microphone is channel 7, so
// 0x80. Each selection replaces the one before it, as the RecordingSources check shows.
TEST_F(MixerBench, SelectLineMakesTheChannelTheOnlyRecordingSource) {
    FakeMixer& mixer = AddMixer();
    const struct {
        int input;
        unsigned int mask;
    } cases[] = {{Channels::Mic, 1u << 7},
                 {Channels::Line, 1u << 6},
                 {Channels::Input::CD, 1u << 8},
                 {Channels::Aux, 1u << 22},
                 {4, 1u << 11}};
    for (const auto& row : cases) {
        mixer.ClearWrites();
        SelectLine(InputLineName(static_cast<Channels::Input>(row.input)));
        char expected[40];
        std::snprintf(expected, sizeof expected, "recsrc mask=0x%x", row.mask);
        EXPECT_THAT(mixer.Writes(), ElementsAre(expected)) << row.input;
        EXPECT_EQ(mixer.RecordingSources(), row.mask) << row.input;
    }
}

// The word comes back undivided: 0x1E28 is 30 on the right and 40 on the left. Reading must not
// write anything.
TEST_F(MixerBench, GetVolumeReadsTheChannelsCurrentLevelWord) {
    FakeMixer& mixer = AddMixer();
    mixer.SetLevel(4, 0x1E28);
    EXPECT_EQ(GetVolume("pcm"), 0x1E28);
    // Nothing is remembered between calls: a level changed behind the component's back shows.
    mixer.SetLevel(4, 0x6464);
    EXPECT_EQ(GetVolume("pcm"), 0x6464);
    EXPECT_THAT(mixer.Writes(), IsEmpty());
}

// Unequal sides again, so a swap in just one of the two functions would be noticed: 25 * 256 + 75
// is 6475.
TEST_F(MixerBench, SetThenGetGivesTheLevelBack) {
    AddMixer();
    SetVolume("vol", 75, 25);
    EXPECT_EQ(GetVolume("vol"), 25 * 256 + 75);
}

// Only channels 0, 4 and 7 exist, so "synth", number 3, is refused. The attempt still reaches the
// device and is logged as rejected, nothing is thrown, and reading the channel gives 0.
TEST_F(MixerBench, ChannelTheCardLacksReadsZeroAndLeavesOthersAlone) {
    FakeMixer& mixer = AddMixer();
    mixer.SetLevel(0, 0x3232);
    mixer.SetPresentChannels({0, 4, 7});
    EXPECT_NO_THROW(SetVolume("synth", 10, 10));
    EXPECT_EQ(GetVolume("synth"), 0);
    EXPECT_EQ(GetVolume("vol"), 0x3232);
    EXPECT_THAT(mixer.Writes(), ElementsAre("write ch=3 value=0xa0a rejected"));
}

// A name not in the table must stop before the device: the number 25 may not go out as a channel
// or as a source bit. UnknownRequests is checked too, since such a request might not show up among
// the writes.
TEST_F(MixerBench, UnknownNameSendsNoRequest) {
    FakeMixer& mixer = AddMixer();
    SetVolume("Vol", 50, 50);
    SelectLine("Mic");
    EXPECT_EQ(GetVolume("Vol"), 0);
    EXPECT_THAT(mixer.Writes(), IsEmpty());
    EXPECT_THAT(mixer.UnknownRequests(), IsEmpty());
}

// The node is not the default one, so the write arrives only if mixer_device is read at the call.
TEST_F(MixerBench, MixerDeviceNamesTheNodeThatIsOpened) {
    FakeMixer& mixer = AddMixer("mixer1");
    mixer_device = mixer.NodePath();
    SetVolume("pcm", 60, 40);
    EXPECT_THAT(mixer.Writes(), ElementsAre("write ch=4 value=0x283c"));
}

TEST_F(MixerBench, WithoutAMixerNothingIsThrownAndLevelsReadZero) {
    // The machines here have no mixer node; a path that cannot exist covers those that do.
    for (const std::string& device : {std::string("/dev/mixer"), std::string("/nonexistent/mixer")}) {
        mixer_device = device;
        EXPECT_NO_THROW(SetVolume(OutputLineName(Channels::Wave), 60, 40)) << device;
        EXPECT_NO_THROW(SelectLine(InputLineName(Channels::Aux))) << device;
        // Starts at -1 so that the 0 checked below must have come from GetVolume.
        int level = -1;
        EXPECT_NO_THROW(level = GetVolume(OutputLineName(Channels::Master))) << device;
        EXPECT_EQ(level, 0) << device;
    }
}

// SetMute has no effect on the device in either direction: no write is logged and the level stays
// 0x4040.
TEST_F(MixerBench, SetMuteLeavesTheMixerAlone) {
    FakeMixer& mixer = AddMixer();
    mixer.SetLevel(4, 0x4040);
    SetMute("pcm", true);
    SetMute("pcm", false);
    EXPECT_THAT(mixer.Writes(), IsEmpty());
    EXPECT_EQ(mixer.Level(4), 0x4040);
}
