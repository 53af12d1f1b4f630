#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

#include "benchmarks/BenchHardware.h"

// The bench's hardware is made before any benchmark runs, so that a missing umockdev preload
// stops the run at once instead of failing half the benchmarks.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        BenchHardware::Instance();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rodadev_benchmarks: %s\n", error.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
