// rodadev-host on machines where the component finds no sound card or the speaker cannot
// sound: one line says why, in the listing, in the unknown-device error and before a tone
// test's first question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakeConsole.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/host/report/ReportSamples.h"

namespace {

// The exit status expected when `run` names a device that was not identified.
constexpr int usageStatus = 64;

// One way for a machine to have no sound card: how to start the host so that it happens, and the
// reason it then has to print.
struct MissingCard {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> set;  // variables for the host's environment
    const char* why;
};

void PrintTo(const MissingCard& row, std::ostream* out) { *out << row.name; }

// A variable that is set replaces the inherited one, so this value has to name the umockdev
// preload library again beside the one added here. It is defined above missingCards, which copies
// it, because objects in one file are initialised from top to bottom.
const std::string refusedAlsaLibraries =
    "LD_PRELOAD=libumockdev-preload.so.0 " + BinaryDirectory() + "/librodadev_refused_alsa_libraries.so";

const MissingCard missingCards[] = {
    {"MixerWithoutADriverName",
     {"--simulate", "--bench-driver", ""},
     {},
     "no sound card: the OSS mixer /dev/mixer names no driver"},
    {"AlsaLibMissing",
     {"--simulate", "--backend", "alsa"},
     {refusedAlsaLibraries},
     "no sound card: alsa-lib (libasound.so.2) cannot be opened: "},
    // A named device is reached through it alone: the component's reason, not a guess from the
    // machine's nodes (which show no card, or card 0 only).
    {"NamedDeviceAlsaLibDoesNotKnow",
     {"--backend", "alsa", "--device", "nosuch"},
     {},
     "no sound card: ALSA device nosuch: its control nosuch cannot be opened: No such file or directory, nor does "
     "its PCM open: No such file or directory"},
    {"NamedCardThatIsNotThere",
     {"--simulate", "--backend", "alsa", "--device", "hw:7"},
     {},
     "no sound card: ALSA device hw:7: its control hw:7 cannot be opened: No such file or directory"},
};

class HostWithoutASoundCard : public ::testing::TestWithParam<MissingCard> {
protected:
    // The row's options go in front of the command, and its variables apply to this host alone,
    // not to the test process.
    HostRun Run(const std::vector<std::string>& command) const {
        HostInvocation invocation;
        invocation.arguments = GetParam().options;
        invocation.arguments.insert(invocation.arguments.end(), command.begin(), command.end());
        invocation.set = GetParam().set;
        return RunHost(invocation);
    }
};

}  // namespace

// A missing card is no failure for identify: the status stays 0, the speaker is still listed, and
// the reason appears in the normal output.
TEST_P(HostWithoutASoundCard, IdentifySaysWhyInOneLine) {
    HostRun run = Run({"identify", "--brief"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"intspk0"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {GetParam().why})) << run.out;
}

TEST_P(HostWithoutASoundCard, RunOnTheCardSaysWhyInItsError) {
    HostRun run = Run({"run", "Audio0", "wavePlayTest"});
    EXPECT_EQ(run.status, usageStatus);
    // Counting the lines makes sure that the reason is part of the one error message and not a
    // second line after it.
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(HasLineWith(run.err, {"unknown device 'Audio0' (identified: intspk0; ", GetParam().why})) << run.err;
}

// For a CI system the missing card is a red test, not a script error: with result files the run
// is a failed test case that says why, and exits 1.
TEST_P(HostWithoutASoundCard, RunWithResultFilesIsAFailedTestCaseThatSaysWhy) {
    TempDirectory place;
    const std::string junit = place.Path() + "/junit.xml";
    const std::string json = place.Path() + "/result.json";
    HostRun run = Run({"run", "Audio0", "wavePlayTest", "--junit", junit, "--json", json});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(HasLineWith(run.err, {"unknown device 'Audio0' (identified: intspk0; ", GetParam().why})) << run.err;
    std::string text = reportsamples::ReadBytes(junit);
    ASSERT_FALSE(text.empty());
    XmlObject suite(text.substr(text.find("<testsuite")));
    EXPECT_EQ(suite.GetAttributeValue("failures"), "1");
    std::vector<XmlObject> cases = suite.FindObjects("testcase");
    ASSERT_EQ(cases.size(), 1u) << text;
    EXPECT_EQ(cases[0].GetAttributeValue("name"), "wavePlayTest");
    std::vector<XmlObject> failures = cases[0].FindObjects("failure");
    ASSERT_EQ(failures.size(), 1u) << text;
    EXPECT_EQ(failures[0].GetAttributeValue("type"), "noDevice");
    EXPECT_NE(failures[0].GetAttributeValue("message").find(GetParam().why), std::string::npos) << text;
    EXPECT_NE(reportsamples::ReadBytes(json).find("\"stop\": {\"kind\": \"noDevice\""), std::string::npos)
        << reportsamples::ReadBytes(json);
}

// A device the card-less machine lists is no missing card: a name it does not list is still
// the operator's mistake where a card was found.
TEST(HostWithASoundCard, AnUnknownDeviceStaysAUsageErrorWithoutFiles) {
    TempDirectory place;
    const std::string junit = place.Path() + "/junit.xml";
    HostRun run = RunHost({"--simulate", "run", "Audio7", "wavePlayTest", "--junit", junit});
    EXPECT_EQ(run.status, usageStatus) << run.err;
    EXPECT_EQ(reportsamples::ReadBytes(junit), "");
}

INSTANTIATE_TEST_SUITE_P(Machines, HostWithoutASoundCard, ::testing::ValuesIn(missingCards),
                         [](const ::testing::TestParamInfo<MissingCard>& info) {
                             return std::string(info.param.name);
                         });

// The counterpart of the rows above: with a card present the reason must not appear at all.
TEST(HostWithASoundCard, ListsNoReasonForOne) {
    HostRun run = RunHost({"--simulate", "identify", "--brief"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"Audio0"})) << run.out;
    EXPECT_EQ(run.out.find("no sound card"), std::string::npos) << run.out;
}

// Against this process's bed: a machine with neither interface, and consoles that do or do
// not take the tone request (no speaker input device in either).
class HostOnABareMachine : public ::testing::Test {
protected:
    void SetUp() override {
        bed.AddEmptyDirectory("/dev/snd");
        bed.AddEmptyDirectory("/dev/input");
    }

    // Each test gets a bed of its own, built before SetUp. The consoles in the tests are locals
    // made on it, so they are destroyed before it.
    BenchTestbed bed;
};

TEST_F(HostOnABareMachine, SaysThereIsNeitherAnOssMixerNorAnAlsaCard) {
    FakeConsole console(bed);
    HostRun run = RunHost({"identify", "--brief"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"no sound card: no /dev/mixer (OSS) and no ALSA card (no /dev/snd/controlC*)"}))
        << run.out;
}

// On standard error with the program's name, before the test starts, and in both result files
// as an event of the run: a speaker test that passes all the same is no proof of a sound.
TEST_F(HostOnABareMachine, WarnsBeforeTheTestAndInTheFilesWhenTheSpeakerCannotSound) {
    FakeConsole console(bed, FakeConsole::Presence::Refusing);
    TempDirectory place;
    const std::string json = place.Path() + "/result.json";
    const std::string junit = place.Path() + "/junit.xml";
    HostRun run = RunHost({"run", "intspk0", "continuousToneTest", "--retries", "0", "--answer", "1", "--answer", "2",
                           "--json", json, "--junit", junit});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string warning =
        "warning: the speaker cannot sound: /dev/console refuses the tone request "
        "(Operation not permitted) and no input device can sound a tone";
    ASSERT_FALSE(Lines(run.err).empty()) << run.err;
    EXPECT_EQ(Lines(run.err).front(), "rodadev-host: " + warning) << run.err;
    EXPECT_EQ(run.out.find("cannot sound"), std::string::npos) << run.out;
    EXPECT_NE(reportsamples::ReadBytes(json).find("\"events\": [\"" + warning + "\"]"), std::string::npos)
        << reportsamples::ReadBytes(json);
    EXPECT_NE(reportsamples::ReadBytes(junit).find("<property name=\"event.1\" value=\"" + warning + "\"/>"),
              std::string::npos)
        << reportsamples::ReadBytes(junit);
}

TEST_F(HostOnABareMachine, SaysNothingOfASpeakerThatSounds) {
    FakeConsole console(bed);
    HostRun run = RunHost({"run", "intspk0", "continuousToneTest", "--retries", "0", "--answer", "1", "--answer", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Searches for a shorter text than the full warning, so a warning that gives another cause
    // would be caught too.
    EXPECT_EQ(run.out.find("cannot sound"), std::string::npos) << run.out;
}
