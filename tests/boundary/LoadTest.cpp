// Thousands of commands in one process, as a host sends them over a long session: every reply
// stays right and resident memory stops growing once the first cycles have warmed up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/StringUtils.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/boundary/LoadScale.h"
#include "tests/harness/QuickTests.h"
#include "tests/harness/SimulatedMachine.h"

namespace {

constexpr char versionReply[] = "<diagVersion>8.3.0.3320A (x86_64)</diagVersion>";
constexpr int fullCycles = 10000;
// Allocator caches and the first uses of the library settle within this share of the cycles.
constexpr int warmUpPercent = 10;
// Growth that is not a leak: malloc arenas rounding up, umockdev's buffers; one leaked reply
// or device per cycle would be several megabytes.
constexpr long slackKilobytes = 1024;

std::atomic<unsigned long> eventCount{0};

// Answers every prompt with the first button at once and keeps nothing, so the host itself
// does not grow.
char* QuietHost(const char* xml) {
    ++eventCount;
    if (!xml || std::strncmp(xml, "<diagPrompt", 11) != 0) return nullptr;
    return stringdup("<reply value=\"0\"/>");
}

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident memory says nothing about leaks where the allocator is not the program's own;
// there the tool's own leak check stands in.
bool AllocatorIsInstrumented() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload");
#endif
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

class Load : public ::testing::Test {
protected:
    void SetUp() override {
        component.Initialize("<config component=\"vudozeraze.so\"/>");
        component.Register(&QuietHost);
        std::vector<TestTarget> quick = QuickTests(Runner(), quickRunBudget);
        ASSERT_FALSE(quick.empty()) << "no test ends at once on this bench";
        runCommand = RunTestCommand(quick.front(), "retries=\"0\"");
    }

    CommandRunner Runner() {
        return [this](const std::string& command) { return component.Execute(command); };
    }

    // One cycle of what a host does most; the first wrong reply is kept.
    void Cycle() {
        Expect(StartsWith(component.Execute("<catalog/>"), "<catResult"), "catalog");
        Expect(StartsWith(component.Execute("<id/>"), "<idResult"), "identification");
        Expect(IsFinalResult(component.Execute(runCommand)), runCommand);
        Expect(component.Execute("<getDiagVersion/>") == versionReply, "version");
        machine.ForgetAccesses();
    }

    void Expect(bool holds, const std::string& what) {
        if (holds) return;
        if (wrongReplies++ == 0) firstWrong = what;
    }

    SimulatedMachine machine{SimulatedMachine::Player::None};
    ComponentBoundary component;
    std::string runCommand;
    int wrongReplies = 0;
    std::string firstWrong;
};

}  // namespace

TEST_F(Load, CommandCyclesKeepTheirRepliesAndResidentMemoryFlat) {
    const int cycles = ScaledCount(fullCycles);
    const int warmUp = cycles * warmUpPercent / 100;
    for (int i = 0; i < warmUp; ++i) Cycle();
    long settled = ResidentKilobytes();
    for (int i = warmUp; i < cycles; ++i) Cycle();
    long final = ResidentKilobytes();
    EXPECT_EQ(wrongReplies, 0) << "first wrong reply: " << firstWrong;
    EXPECT_GT(eventCount.load(), static_cast<unsigned long>(cycles)) << "the cycles reached the host";
    RecordProperty("residentAfterWarmUpKB", std::to_string(settled));
    RecordProperty("residentAtEndKB", std::to_string(final));
    std::printf("%d cycles of catalog, id, %s and version; resident %ld kB after warm-up, %ld kB at the end\n", cycles,
                runCommand.c_str(), settled, final);
    if (AllocatorIsInstrumented()) return;
    EXPECT_LE(final - settled, slackKilobytes);
}
