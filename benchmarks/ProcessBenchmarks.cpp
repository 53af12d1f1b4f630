// Figures that need a fresh process each time, every child started and awaited the same way
// (ChildProcess.h) with the same environment: this process's umockdev preload, its bed (the
// fake mixer answers from here) and VOKCOMMON_PCI_DUMP naming the bench's dump.
//   identification: a minimal host loads the component, identifies once and exits, against
//                   lspci reading the same dump file, with and without looking names up;
//   loading:        dlopen, Initialize, Uninitialize and dlclose timed inside the child, so
//                   every library the component brings is loaded, but starting the child is not
//                   counted.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "benchmarks/BenchHardware.h"
#include "benchmarks/ChildProcess.h"
#include "simulator/machine/BenchPaths.h"

namespace {

const char* const hostProgram = RODADEV_BENCH_HOST;

ChildRun RunHost(const char* job) { return RunChild({hostProgram, ComponentLibraryPath(), job}); }

// The host's report of one identification: resident KiB added in all and before "<id/>",
// devices in the reply.
struct IdentifyReport {
    long residentKiB = -1;
    long loadedKiB = -1;
    int devices = 0;
};

bool ReadReport(const ChildRun& run, IdentifyReport& report) {
    std::istringstream words(run.output);
    return run.exitStatus == 0 && (words >> report.residentKiB >> report.loadedKiB >> report.devices);
}

void BM_IdentifyInFreshProcess(benchmark::State& state) {
    BenchHardware::Instance();
    IdentifyReport report;
    double residentSum = 0;
    double loadedSum = 0;
    for (auto _ : state) {
        const ChildRun run = RunHost("identify");
        if (!ReadReport(run, report) || report.devices != 2) {
            state.SkipWithError("the host did not identify the speaker and the bench's sound card");
            break;
        }
        residentSum += static_cast<double>(report.residentKiB);
        loadedSum += static_cast<double>(report.loadedKiB);
    }
    state.counters["resident_kib"] = benchmark::Counter(residentSum, benchmark::Counter::kAvgIterations);
    state.counters["loaded_kib"] = benchmark::Counter(loadedSum, benchmark::Counter::kAvgIterations);
}

// Starting any child in this environment, the umockdev preload included: the floor under
// every process figure here.
void BM_EmptyProcess(benchmark::State& state) {
    for (auto _ : state) {
        if (RunChild({"true"}).exitStatus == 0) continue;
        state.SkipWithError("true failed");
        break;
    }
}

void RunLspci(benchmark::State& state, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"lspci"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("-F");
    arguments.push_back(BenchHardware::Instance().DumpPath());
    for (auto _ : state) {
        if (RunChild(arguments).exitStatus == 0) continue;
        state.SkipWithError("lspci failed on the dump");
        break;
    }
}

void BM_LspciNumbersOnDump(benchmark::State& state) { RunLspci(state, {"-n"}); }

// lspci naming the functions, as identification names the sound card.
void BM_LspciNamesOnDump(benchmark::State& state) { RunLspci(state, {}); }

void BM_LoadInFreshProcess(benchmark::State& state) {
    for (auto _ : state) {
        const ChildRun run = RunHost("load");
        long long nanoseconds = -1;
        std::istringstream(run.output) >> nanoseconds;
        if (run.exitStatus != 0 || nanoseconds < 0) {
            state.SkipWithError("the host could not load the component");
            break;
        }
        state.SetIterationTime(static_cast<double>(nanoseconds) * 1e-9);
    }
}

}  // namespace

BENCHMARK(BM_IdentifyInFreshProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EmptyProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LspciNumbersOnDump)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LspciNamesOnDump)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadInFreshProcess)->Unit(benchmark::kMicrosecond)->UseManualTime();
