/*
 * Checks how a frequency becomes a tone on the PC speaker, and which device is asked to sound it.
 * The console comes first and takes a timer count; a speaker input device takes over when the
 * console is absent or refuses, and takes the frequency itself. With neither left, beep returns
 * nonzero and the reason can be asked for without sounding anything. Simulated consoles and input
 * devices record what reaches them, and the tests compare those records.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/hardware/probe/Speaker.h"
#include "tests/harness/BenchFixture.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

TEST(SpeakerToneCount, DividesTheTimerRateAndSilencesWhatGivesNoCount) {
    const struct {
        int frequency;
        // The count is 1190000 divided by the frequency, rounded down: 440 Hz gives 2704.5, so
        // 2704. Above 1190000 Hz the quotient falls below 1 and becomes 0, which is silence; zero
        // and negative frequencies give 0 too, without a division by zero.
        int count;
    } cases[] = {{440, 2704},  {1000, 1190},    {1, 1190000}, {1190000, 1},
                 {1190001, 0}, {2000000000, 0}, {0, 0},       {-440, 0}};
    for (const auto& row : cases) EXPECT_EQ(SpeakerToneCount(row.frequency), row.count) << row.frequency;
}

class BeepBench : public BenchFixture {};

TEST_F(BeepBench, SendsTheToneCountToTheConsole) {
    const struct {
        int frequency;
        unsigned long count;
    } cases[] = {{440, 2704}, {1000, 1190}, {0, 0}, {1190001, 0}, {-5, 0}};
    FakeConsole& console = AddConsole();
    std::size_t sent = 0;
    for (const auto& row : cases) {
        EXPECT_EQ(beep(row.frequency), 0) << row.frequency;
        std::vector<unsigned long> counts = console.ToneCounts();
        // The list must grow by exactly one for each call, so a silent row has to send its 0 as
        // well; otherwise a tone already sounding would go on.
        ASSERT_THAT(counts, SizeIs(++sent)) << row.frequency;
        EXPECT_EQ(counts.back(), row.count) << row.frequency;
    }
}

TEST_F(BeepBench, ToneThenSilenceReachTheConsoleInOrder) {
    FakeConsole& console = AddConsole();
    beep(440);
    beep(0);
    beep(1000);
    beep(0);
    EXPECT_THAT(console.ToneCounts(), ElementsAre(2704u, 0u, 1190u, 0u));
}

TEST_F(BeepBench, ConsoleIsPreferredOverASpeakerInputDevice) {
    FakeConsole& console = AddConsole();
    // The device could sound the tone too, so its empty list shows that the console's success ends
    // the search.
    FakeToneDevice& speaker = AddToneDevice(0);
    EXPECT_EQ(beep(440), 0);
    EXPECT_THAT(console.ToneCounts(), ElementsAre(2704u));
    EXPECT_THAT(speaker.Tones(), IsEmpty());
}

TEST_F(BeepBench, WithoutAConsoleTheSpeakerInputDeviceSoundsTheTone) {
    AddConsole(FakeConsole::Presence::Absent);
    FakeToneDevice& speaker = AddToneDevice(3);
    EXPECT_EQ(beep(440), 0);
    EXPECT_EQ(beep(0), 0);
    EXPECT_EQ(beep(1190001), 0);
    // The device is given 440 Hz, not the count 2704. A frequency too high for a count, 1190001,
    // still arrives as 0, so both ways fall silent for the same input.
    EXPECT_THAT(speaker.Tones(), ElementsAre(440, 0, 0));
    EXPECT_EQ(speaker.OtherEvents(), 0);
}

TEST_F(BeepBench, InputDevicesThatCannotSoundAToneAreSkipped) {
    AddConsole(FakeConsole::Presence::Absent);
    // The keyboard has the lower number, so a search that took the first device it found would
    // stop there.
    FakeToneDevice& keyboard = AddToneDevice(0, FakeToneDevice::Kind::Keyboard);
    FakeToneDevice& speaker = AddToneDevice(1);
    EXPECT_EQ(beep(1000), 0);
    EXPECT_THAT(keyboard.Tones(), IsEmpty());
    EXPECT_EQ(keyboard.OtherEvents(), 0);
    EXPECT_THAT(speaker.Tones(), ElementsAre(1000));
}

// Reaching the lines after the calls is the point: the host's process must go on.
TEST_F(BeepBench, WithNoWayToSoundAToneItReportsAndReturns) {
    AddConsole(FakeConsole::Presence::Absent);
    FakeToneDevice& keyboard = AddToneDevice(0, FakeToneDevice::Kind::Keyboard);
    BenchDebugLog& debug = CaptureDebugOutput();
    EXPECT_NE(beep(440), 0);
    // Checked before the second call, so the one line belongs to the first failure alone.
    EXPECT_THAT(debug.Lines(), SizeIs(1));
    // Silence needs a device as well, so it fails just as a tone does.
    EXPECT_NE(beep(0), 0);
    EXPECT_THAT(keyboard.Tones(), IsEmpty());
}

TEST_F(BeepBench, WithNoInputDevicesAtAllItReportsAndReturns) {
    AddConsole(FakeConsole::Presence::Absent);
    // Hides whatever input devices the machine running the test has.
    Bed().AddEmptyDirectory("/dev/input/by-path");
    EXPECT_NE(beep(440), 0);
}

TEST_F(BeepBench, AConsoleThatRefusesTheRequestLeavesTheToneToTheSpeakerInputDevice) {
    FakeConsole& console = AddConsole(FakeConsole::Presence::Refusing);
    FakeToneDevice& speaker = AddToneDevice(2);
    EXPECT_EQ(beep(440), 0);
    EXPECT_EQ(beep(0), 0);
    // Refused requests are not recorded, and both the tone and the silence that ends it must reach
    // the other device.
    EXPECT_THAT(console.ToneCounts(), IsEmpty());
    EXPECT_THAT(speaker.Tones(), ElementsAre(440, 0));
}

// What the host tells its operator before a tone test, for each machine the speaker meets.
struct SpeakerMachine {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    FakeConsole::Presence console;
    bool toneDevice;
    const char* why;  // empty: the speaker can sound
};

class SpeakerCannotSound : public BenchFixture, public ::testing::WithParamInterface<SpeakerMachine> {};

TEST_P(SpeakerCannotSound, SaysWhyOnlyWhenNoWayIsLeft) {
    FakeConsole& console = AddConsole(GetParam().console);
    FakeToneDevice* speaker = nullptr;
    // The empty directory keeps the real machine's input devices from answering in a case meant to
    // have none.
    if (GetParam().toneDevice)
        speaker = &AddToneDevice(0);
    else
        Bed().AddEmptyDirectory("/dev/input/by-path");
    EXPECT_EQ(WhySpeakerCannotSound(), GetParam().why);
    // A request for silence is allowed while asking; a count other than 0 is not. An empty list
    // passes too.
    EXPECT_THAT(console.ToneCounts(), testing::Each(0u)) << "asking sounds nothing";
    if (speaker) {
        EXPECT_THAT(speaker->Tones(), testing::Each(0));
    }
    // Ties the two answers together: an empty reason must go with a beep that succeeds, and a
    // reason with one that fails.
    EXPECT_EQ(beep(440) == 0, std::string(GetParam().why).empty()) << "the answer is beep's own";
}

// The words in brackets are the system's own texts for EPERM and EISDIR, so the reason has to
// carry the error the console really gave. A refusing console gives no reason while a speaker
// device is there to take over.
INSTANTIATE_TEST_SUITE_P(
    Machines, SpeakerCannotSound,
    ::testing::Values(
        SpeakerMachine{"Console", FakeConsole::Presence::Present, false, ""},
        SpeakerMachine{"RefusingConsoleAndSpeakerDevice", FakeConsole::Presence::Refusing, true, ""},
        SpeakerMachine{"SpeakerDeviceAlone", FakeConsole::Presence::Absent, true, ""},
        SpeakerMachine{"RefusingConsoleAlone", FakeConsole::Presence::Refusing, false,
                       "/dev/console refuses the tone request (Operation not permitted) and no input device can "
                       "sound a tone"},
        SpeakerMachine{"Nothing", FakeConsole::Presence::Absent, false,
                       "/dev/console cannot be opened (Is a directory) and no input device can sound a tone"}),
    [](const ::testing::TestParamInfo<SpeakerMachine>& info) { return std::string(info.param.name); });
