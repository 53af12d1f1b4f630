// The example host of the public header, built as C and as C++, drives the built component as
// a host written from the header alone would: it loads it, identifies, runs a speaker test and
// answers its prompts. The speaker is the test bed's console, which the child reaches through
// umockdev's preload as the tests' own process does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakeConsole.h"
#include "tests/harness/HostProcess.h"

namespace {

class ExampleHost : public testing::TestWithParam<const char*> {
protected:
    HostRun Run(const std::vector<std::string>& arguments) {
        HostInvocation invocation;
        invocation.program = BinaryDirectory() + "/" + GetParam();
        invocation.arguments = arguments;
        // A C host can only malloc the prompt's reply, which the component releases with array
        // delete: libstdc++'s is free, but AddressSanitizer reports the pairing as a mismatch.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        invocation.set = {std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":alloc_dealloc_mismatch=0"};
        return RunHost(invocation);
    }

    BenchTestbed bed;
    FakeConsole console{bed};
};

TEST_P(ExampleHost, RunsASpeakerTestAnsweringItsPrompts) {
    bed.AddEmptyDirectory("/dev/input");
    HostRun run = Run({RODADEV_LIBRARY, "intspk0", "continuousToneTest", "frequency=440", "retries=0"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"callback <diagOutput", "setCallback"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"reply <idResult>", "name=\"intspk0\""})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"event <diagPrompt", "Did you hear a tone?"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"reply <testResult", "currentState=\"passed\""})) << run.out;
    // 1190000 / 440, then silence.
    EXPECT_EQ(console.ToneCounts(), (std::vector<unsigned long>{2704, 0}));
}

TEST_P(ExampleHost, FailsARunTheComponentRefuses) {
    HostRun run = Run({RODADEV_LIBRARY, "intspk0", "noSuchTest"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"reply <", "error"})) << run.out;
}

TEST_P(ExampleHost, SaysWhenTheComponentCannotBeLoaded) {
    HostRun run = Run({"/nonexistent/vudozeraze.so"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(HasLineWith(run.err, {"cannot load /nonexistent/vudozeraze.so"})) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Languages, ExampleHost, testing::Values("rodadev-example-host", "rodadev-example-host-cxx"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("cxx") != std::string::npos ? "Cxx" : "C";
                         });

}  // namespace
