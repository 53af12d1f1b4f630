// rodadev-host's command line: every way of using it wrongly ends with one line on standard
// error and the usage exit status, before anything runs; --help tells every command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulator/machine/BenchPaths.h"
#include "tests/harness/HostProcess.h"

namespace {

// The value of EX_USAGE in sysexits.h, apart from the 0, 1 and 2 that report a run's result.
constexpr int usageStatus = 64;

// One wrong command line and the complaint it must bring. The message is searched for within the
// line, so a row may give only the part that matters and leave out the rest.
struct UsageCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    std::vector<std::string> arguments;
    // What the one line on standard error must say.
    std::string message;
};

// GoogleTest prints a parameter with this operator when a case fails; without it the report would
// show the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const UsageCase& usage) { return out << usage.name; }

const UsageCase usageCases[] = {
    {"UnknownDevice",
     {"--simulate", "run", "Audio9", "wavePlayTest"},
     "unknown device 'Audio9' (identified: Audio0, intspk0)"},
    {"UnknownTest", {"--simulate", "run", "Audio0", "toneTest"}, "unknown test 'toneTest' for Audio0"},
    {"TestOfAnotherDevice",
     {"--simulate", "run", "intspk0", "wavePlayTest"},
     "unknown test 'wavePlayTest' for intspk0"},
    {"AssignmentWithoutValue",
     {"--simulate", "run", "Audio0", "waveChannelTest", "volume"},
     "bad parameter assignment 'volume'"},
    {"AssignmentWithoutName",
     {"--simulate", "run", "Audio0", "waveChannelTest", "=70"},
     "bad parameter assignment '=70'"},
    {"UnknownParameter",
     {"--simulate", "run", "Audio0", "wavePlayTest", "volume=70"},
     "unknown parameter 'volume' for wavePlayTest (its parameters: retries)"},
    {"ParameterGivenTwice",
     {"--simulate", "run", "Audio0", "waveChannelTest", "volume=70", "volume=60"},
     "parameter volume given twice"},
    {"RetriesGivenTwice",
     {"--simulate", "run", "Audio0", "wavePlayTest", "retries=1", "--retries", "2"},
     "retries given twice"},
    {"BooleanNotZeroOrOne",
     {"--simulate", "run", "Audio0", "waveChannelTest", "leftChannel=true"},
     "parameter leftChannel takes 0 or 1, not 'true'"},
    {"OptionNotListed",
     {"--simulate", "run", "Audio0", "fidelityCrosstalkTest", "FBTRelay=SelectMic"},
     "parameter FBTRelay takes one of SelectNA, SelectHpLoCombo, not 'SelectMic'"},
    {"OptionInOtherCase",
     {"--simulate", "run", "Audio0", "fidelityCrosstalkTest", "FBTRelay=selectna"},
     "parameter FBTRelay takes one of"},
    {"DiagnoseUnknownDevice", {"--simulate", "diagnose", "Audio7"}, "unknown device 'Audio7'"},
    {"MissingLibrary", {"--lib", "/nonexistent/vudozeraze.so", "version"}, "cannot load /nonexistent/vudozeraze.so"},
    {"LibraryThatIsNoComponent",
     {"--lib", BinaryDirectory() + "/libvokcommon.so", "version"},
     "does not export Initialize"},
    {"UnknownOption", {"--frobnicate", "version"}, "unknown option --frobnicate"},
    {"UnknownOptionThatSetsTheTitle", {"--\x1b]0;pwned\x07", "version"}, "unknown option --\\x1b]0;pwned\\x07"},
    {"UnknownCommandOverTwoLines", {"re\nboot\r"}, "unknown command re boot\\x0d"},
    {"BadValueWithAC1Control",
     {"--retries",
      "\xc2\x9b"
      "2J",
      "version"},
     "--retries takes a number from 0 to 5, not '\\u009b2J'"},
    {"FlagWithValue", {"--debug=1", "version"}, "option --debug takes no value"},
    {"OptionWithoutValue", {"version", "--lib"}, "option --lib needs a value"},
    {"NoCommand", {}, "no command given"},
    {"UnknownCommand", {"reboot"}, "unknown command reboot"},
    {"RunWithoutTest", {"run", "Audio0"}, "usage: rodadev-host [OPTIONS] run DEVICE TEST"},
    {"CatalogWithArgument", {"catalog", "Audio0"}, "usage: rodadev-host [OPTIONS] catalog"},
    {"RetriesOutOfRange",
     {"--retries", "6", "run", "Audio0", "wavePlayTest"},
     "--retries takes a number from 0 to 5, not '6'"},
    {"AnswerNotANumber",
     {"--answer", "yes", "run", "Audio0", "wavePlayTest"},
     "--answer takes a number from 1 up, not 'yes'"},
    {"NegativeAnswer",
     {"--answer", "-1", "run", "Audio0", "wavePlayTest"},
     "--answer takes a number from 1 up, not '-1'"},
    {"AnswerZeroIsNoMenuNumber",
     {"--answer", "0", "run", "Audio0", "wavePlayTest"},
     "--answer takes a number from 1 up, not '0'"},
    {"NoLoops", {"--loop", "0", "run", "Audio0", "wavePlayTest"}, "--loop takes a number from 1 up, not '0'"},
    {"ReportWithoutRun", {"--junit", "/tmp/x.xml", "catalog"}, "go with the run command only"},
    {"BriefWithRun",
     {"--brief", "run", "Audio0", "wavePlayTest"},
     "--brief goes with the catalog and identify commands only"},
    {"BenchLogWithoutBench", {"--bench-log", "/tmp/x.log", "identify"}, "go with --simulate only"},
    {"UnknownBenchFault",
     {"--simulate", "--bench-fault", "dead-center", "identify"},
     "unknown bench fault 'dead-center' (--bench-fault help lists them)"},
    {"BenchFaultWithoutBench", {"--bench-fault", "leak", "identify"}, "go with --simulate only"},
    {"PlayerGapWithoutBench", {"--bench-player-gap", "identify"}, "go with --simulate only"},
    {"PlayerGapOnTheAlsaMachine",
     {"--simulate", "--backend", "alsa", "--bench-player-gap", "identify"},
     "--bench-player-gap goes with the OSS machine only, not with --backend alsa"},
    {"UnknownBackend", {"--backend", "pulse", "identify"}, "--backend takes oss or alsa, not 'pulse'"},
    {"MediaThatIsNoDirectory",
     {"--media", "/nonexistent/media", "version"},
     "--media /nonexistent/media is not a directory"},
    {"SendNotXml", {"send", "<catalog"}, "not well-formed XML"},
    {"IntegerAboveItsRange",
     {"--simulate", "run", "Audio0", "micNoiseTest", "minPowerdB=200"},
     "parameter minPowerdB takes a value from 0 to 100, not 200"},
    {"IntegerBelowItsRange",
     {"--simulate", "run", "Audio0", "waveChannelTest", "volume=-5"},
     "parameter volume takes a value from 0 to 100, not -5"},
    {"RetriesAboveTheirRange",
     {"--simulate", "run", "Audio0", "wavePlayTest", "retries=6"},
     "parameter retries takes a value from 0 to 5, not 6"},
    {"IntegerThatIsNoNumber",
     {"--simulate", "run", "Audio0", "waveChannelTest", "volume=loud"},
     "parameter volume takes a whole number from 0 to 100 (or an expression of numbers, MIN and MAX), not 'loud'"},
    {"ExpressionWithAWordItCannotRead",
     {"--simulate", "run", "Audio0", "waveChannelTest", "volume=MAX-ten"},
     "parameter volume takes a whole number from 0 to 100"},
    {"JunitInAMissingDirectory",
     {"--simulate", "run", "Audio0", "wavePlayTest", "--junit", "/nonexistent/junit.xml"},
     "--junit /nonexistent/junit.xml cannot be written: its directory /nonexistent does not exist"},
    {"JsonOverADirectory",
     {"--simulate", "run", "Audio0", "wavePlayTest", "--json", "/tmp"},
     "--json /tmp cannot be written: it is a directory"},
    {"ReportUnderAFile",
     {"--simulate", "run", "Audio0", "wavePlayTest", "--report", "/etc/hostname/report.html"},
     "--report /etc/hostname/report.html cannot be written: /etc/hostname is not a directory"},
    {"KeptRecordingsInAFullDirectory",
     {"--simulate", "run", "Audio0", "wavePlayTest", "--keep-recordings", BinaryDirectory() + "/media"},
     "it already holds files"},
    {"KeptRecordingsUnderAFile",
     {"--simulate", "run", "Audio0", "wavePlayTest", "--keep-recordings", "/etc/hostname/kept"},
     "--keep-recordings /etc/hostname/kept: it cannot be made: /etc/hostname is not a directory"},
    {"KeptRecordingsOverAFile",
     {"--simulate", "run", "Audio0", "wavePlayTest", "--keep-recordings", "/etc/hostname"},
     "--keep-recordings /etc/hostname: it is not a directory"},
};

// Adds nothing to the fixture; it only gives the parameterized test a suite name and the row as
// its parameter.
class HostUsageError : public ::testing::TestWithParam<UsageCase> {};

}  // namespace

// Runs the host once for each row. The checks go from the general to the particular: it ended in
// time, with the usage status, with one line under the program's name, and that line holds the
// row's message.
TEST_P(HostUsageError, GivesOneLineOnStandardErrorAndTheUsageStatus) {
    HostRun run = RunHost(GetParam().arguments);
    // Asserted first, since the status and output of a host that had to be stopped would say
    // nothing about its command line.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, usageStatus) << run.err;
    // Exactly one line: an error that also printed the whole help text, or a second complaint,
    // would fail here.
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind("rodadev-host: ", 0), 0u) << run.err;
    // What the operator typed comes back in it, and must not reach the terminal as controls.
    EXPECT_EQ(run.err.find_first_of("\x1b\r\x07"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "nothing ran, so nothing is reported";
}

// Names each case after its row instead of its index, so that a failure reads
// Cases/HostUsageError.GivesOneLineOnStandardErrorAndTheUsageStatus/UnknownDevice and one row can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, HostUsageError, ::testing::ValuesIn(usageCases),
                         [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// Help that was asked for is a result and not an error: it goes to standard output with status 0,
// and standard error stays empty. A new command has to be added to the list here by hand.
TEST(HostHelp, NamesEveryCommandAndTheExitStatuses) {
    HostRun run = RunHost({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* command : {"catalog", "identify", "run DEVICE TEST", "diagnose DEVICE", "send XML", "version"})
        EXPECT_TRUE(HasLineWith(run.out, {"  ", command})) << command;
    EXPECT_TRUE(HasLineWith(run.out, {"0 passed, 1 failed, 2 canceled or blocked, 64 usage error"})) << run.out;
}

// The version command gives only the component's part, so its output is taken first and serves as
// the expected tail for --version.
TEST(HostVersion, GivesTheHostsOwnVersionThenTheComponentsLine) {
    HostRun version = RunHost({"version"});
    ASSERT_EQ(version.status, 0) << version.err;
    // The option alone, before a command and after another option. The output must be the same in
    // all three, which shows that catalog is not carried out when --version is given.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--version"}, {"--version", "catalog"}, {"--simulate", "--version"}}) {
        HostRun run = RunHost(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The version macro must be a string literal, because it is joined to its neighbours at
        // compile time. The comparison is exact: one line for the host, then the component's
        // output unchanged.
        EXPECT_EQ(run.out, "rodadev-host " RODADEV_PROJECT_VERSION "\n" + version.out) << arguments.back();
    }
}

// The host's own line must not depend on loading the library. It still appears on standard output,
// while the failed load is told on standard error and decides the exit status.
TEST(HostVersion, SaysTheHostsVersionEvenWhenTheComponentCannotBeLoaded) {
    HostRun run = RunHost({"--version", "--lib", "/nonexistent/vudozeraze.so"});
    EXPECT_EQ(run.status, usageStatus);
    EXPECT_EQ(run.out, "rodadev-host " RODADEV_PROJECT_VERSION "\n");
    EXPECT_NE(run.err.find("cannot load /nonexistent/vudozeraze.so"), std::string::npos) << run.err;
}

// The word help in place of a fault's name lists the faults and ends with status 0, even without
// --simulate, which a real fault such as leak requires.
TEST(HostHelp, BenchFaultHelpListsEveryFaultOnALineOfItsOwn) {
    HostRun run = RunHost({"--bench-fault", "help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // In the order the host prints them, since the loop compares line by line. A fault added to
    // the host or moved in its list needs the same change here.
    const std::vector<std::string> faults = {"no-loopback", "dead-left",      "dead-right",        "dead-mic",
                                             "distortion",  "treble-loss",    "headphone-no-mute", "line-no-mute",
                                             "leak",        "volume-reversed"};
    std::vector<std::string> lines = Lines(run.out);
    // One line more than there are faults, for the heading; that is why fault i is looked up at
    // lines[i + 1]. The assertion also keeps those lookups within the vector.
    ASSERT_EQ(lines.size(), faults.size() + 1) << run.out;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        // The space after the name makes the whole word match: a line for a longer name that
        // merely begins with "leak" would not pass for it.
        EXPECT_EQ(lines[i + 1].rfind("  " + faults[i] + " ", 0), 0u) << lines[i + 1];
        // For "leak" the line must be longer than 4 + 20 = 24 characters. The indent, the name and
        // one space take 7 of them, so at least 18 more have to follow.
        EXPECT_GT(lines[i + 1].size(), faults[i].size() + 20) << "a description follows the name";
    }
}

// Behind the double dash, --retries stands in the place of the test's name and is looked up as
// one.
TEST(HostCommandLine, ArgumentsAfterDoubleDashAreNoOptions) {
    HostRun run = RunHost({"--simulate", "run", "Audio0", "--", "--retries"});
    EXPECT_EQ(run.status, usageStatus);
    // The message is what proves the point: read as an option, --retries would lack its value and
    // end with the usage status too.
    EXPECT_NE(run.err.find("unknown test '--retries'"), std::string::npos) << run.err;
}
