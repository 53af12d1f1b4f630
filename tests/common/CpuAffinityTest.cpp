#include "common/HardwareAccess.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <unistd.h>

#include <thread>

namespace {

std::uint64_t ThreadMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    std::uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= std::uint64_t{1} << cpu;
    return mask;
}

int LowestCpu(std::uint64_t mask) { return __builtin_ctzll(mask); }

// Processors the machine does not have: a process's narrowed affinity (taskset, a CI runner's
// cgroup) leaves the others usable, so only numbers past the configured ones cannot be used.
std::uint64_t ProcessorsNotPresent() {
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    if (configured <= 0 || configured >= 64) return 0;
    return ~std::uint64_t{0} << configured;
}

// Gives the test's thread (the main thread under gtest) its processors back afterwards.
class CpuAffinity : public ::testing::Test {
protected:
    void SetUp() override {
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        saved = set;
        available = dvmGetCpuAvailMask();
        ASSERT_NE(available, 0u);
    }
    void TearDown() override { sched_setaffinity(0, sizeof saved, &saved); }

    cpu_set_t saved;
    std::uint64_t available = 0;
};

TEST_F(CpuAffinity, AvailableMaskIsTheProcessorsThisProcessMayUse) {
    EXPECT_EQ(available, ThreadMask());
    const int current = dvmGetCurrentCPU();
    ASSERT_GE(current, 0);
    if (current < 64) {
        EXPECT_TRUE(available >> current & 1) << "running on " << current;
    }
}

TEST_F(CpuAffinity, RestrictsTheCallingThreadToTheMask) {
    const int cpu = LowestCpu(available);
    dvmSetTaskAffinity(std::uint64_t{1} << cpu);
    EXPECT_EQ(ThreadMask(), std::uint64_t{1} << cpu);
    EXPECT_EQ(dvmGetCurrentCPU(), cpu);
}

// The run sequence widens a narrowed thread again with the available mask; read on the very
// thread that was narrowed (here the main thread), the mask must still hold every processor.
TEST_F(CpuAffinity, NarrowingAThreadLeavesTheAvailableMask) {
    dvmSetTaskAffinity(std::uint64_t{1} << LowestCpu(available));
    EXPECT_EQ(dvmGetCpuAvailMask(), available);
    dvmSetTaskAffinity(dvmGetCpuAvailMask());
    EXPECT_EQ(ThreadMask(), available);
}

TEST_F(CpuAffinity, OtherThreadsKeepTheirProcessors) {
    const std::uint64_t before = ThreadMask();
    std::uint64_t narrowed = 0;
    std::thread([&] {
        dvmSetTaskAffinity(std::uint64_t{1} << LowestCpu(available));
        narrowed = ThreadMask();
    }).join();
    EXPECT_EQ(narrowed, std::uint64_t{1} << LowestCpu(available));
    EXPECT_EQ(ThreadMask(), before);
}

TEST_F(CpuAffinity, MasksWithoutAUsableProcessorChangeNothing) {
    const int cpu = LowestCpu(available);
    dvmSetTaskAffinity(std::uint64_t{1} << cpu);
    dvmSetTaskAffinity(0);
    EXPECT_EQ(ThreadMask(), std::uint64_t{1} << cpu);
    const std::uint64_t missing = ProcessorsNotPresent();
    if (missing == 0) GTEST_SKIP() << "the machine has 64 processors or more";
    dvmSetTaskAffinity(missing);
    EXPECT_EQ(ThreadMask(), std::uint64_t{1} << cpu);
}

}  // namespace
