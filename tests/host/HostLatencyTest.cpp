// rodadev-host latency where no loop can be measured: its command line, a device alsa-lib does
// not know, and a machine without alsa-lib, where the host itself still runs. The loop's own
// figures are measured on a real sound server (tests/server/StationLatencyTest.cpp).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "simulator/machine/BenchPaths.h"
#include "tests/harness/HostProcess.h"

namespace {

// Runs the host with latency command lines or environments it must refuse, and checks how each
// refusal looks from outside. A row of the table supplies the arguments, the extra environment,
// the exit status and a fragment of the error text; the parameterized test starts one host process
// from it and compares. The last test reuses the library-refusing environment of one row with
// another command, to show that the refusal belongs to the measurement and not to starting the
// program.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int status;
    std::string message;
};

void PrintTo(const Refusal& row, std::ostream* out) { *out << row.name; }

// Defined before the table because both are initialized at run time, in the order they stand here:
// a row built earlier would copy a string not yet constructed. The space separates two libraries
// to preload, so the umockdev preload stays in place beside the refusing one.
const std::string refusedAlsaLibraries =
    "LD_PRELOAD=libumockdev-preload.so.0 " + BinaryDirectory() + "/librodadev_refused_alsa_libraries.so";

// Status 64 marks a command line refused as such; status 1 marks a well-formed one that the
// machine cannot serve.
const Refusal refusals[] = {
    {"ExtraArgument",
     {"latency", "hw:0"},
     {},
     64,
     "usage: rodadev-host [OPTIONS] latency [--device NAME] [--json FILE]"},
    {"AnalyseOption", {"latency", "--frequency", "1000"}, {}, 64, "--frequency goes with the analyse command only"},
    {"RunOption", {"latency", "--junit", "results.xml"}, {}, 64, "go with the run command only"},
    {"OnTheSimulatedBench", {"latency", "--simulate"}, {}, 64, "latency measures a loop through ALSA: --simulate"},
    {"ThroughOss", {"latency", "--backend", "oss"}, {}, 64, "--simulate and --backend oss do not go with it"},
    {"DeviceAlsaLibDoesNotKnow",
     {"latency", "--device", "nosuch"},
     {},
     1,
     "ALSA device nosuch: cannot open for playing: No such file or directory"},
    {"AlsaLibMissing",
     {"latency"},
     {refusedAlsaLibraries},
     1,
     "alsa-lib is not available (cannot open shared object file: No such file or directory): the latency is "
     "measured through ALSA"},
};

class HostLatencyRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(HostLatencyRefuses, WithItsReasonAndNoFigure) {
    const Refusal& row = GetParam();
    HostInvocation invocation;
    invocation.arguments = row.arguments;
    invocation.set = row.environment;
    const HostRun run = RunHost(invocation);
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    // A substring search, so a row may quote just the telling part of a longer message.
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("frames"), std::string::npos) << run.out;
}

// The row's name becomes part of the test's name, so it must be unique and hold letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(CommandLineAndMachine, HostLatencyRefuses, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(HostLatency, RunsWithoutAlsaLibForEveryOtherCommand) {
    HostInvocation invocation;
    invocation.arguments = {"--help"};
    invocation.set = {refusedAlsaLibraries};
    const HostRun run = RunHost(invocation);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"latency", "the round-trip latency of the loop"})) << run.out;
}

}  // namespace
