// Commands through the exported functions of the loaded component, as a host sends them, each
// reply freed at once: the version, the catalog and identification, with their references.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/soundcard.h>
#include <pugixml.hpp>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "benchmarks/BenchHardware.h"
#include "benchmarks/LoadedComponent.h"
#include "common/HardwareAccess.h"

namespace {

void BM_VersionRoundTrip(benchmark::State& state) {
    LoadedComponent component;
    for (auto _ : state) benchmark::DoNotOptimize(component.Execute("<getDiagVersion/>"));
}

void BM_Catalog(benchmark::State& state) {
    LoadedComponent component;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string catalog = component.Execute("<catalog/>");
        bytes = catalog.size();
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

// Collects pugixml's output in a string, as the component's own replies are collected.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The least any catalog costs: parsing the catalog's own text and printing it again.
void BM_CatalogTextThroughPugixml(benchmark::State& state) {
    std::string catalog;
    {
        LoadedComponent component;
        catalog = component.Execute("<catalog/>");
    }
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_buffer(catalog.data(), catalog.size(), pugi::parse_default, pugi::encoding_utf8);
        StringWriter printed;
        document.save(printed, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        benchmark::DoNotOptimize(printed.text);
    }
    state.counters["reply_bytes"] = static_cast<double>(catalog.size());
}

bool FindsTheSoundCard(LoadedComponent& component) {
    return component.Execute("<id/>").find("class=\"soundCard\"") != std::string::npos;
}

// Each identification reads the dump again, as lspci does; the name database stays loaded.
void BM_IdentifyRescanningTheBus(benchmark::State& state) {
    BenchHardware::Instance();
    LoadedComponent component;
    if (!FindsTheSoundCard(component)) state.SkipWithError("identification did not reach the bench's mixer");
    for (auto _ : state) {
        dvmResetPciAccess();
        benchmark::DoNotOptimize(component.Execute("<id/>"));
    }
}

// A host's second identification: the bus was scanned once and is kept.
void BM_IdentifyScannedBus(benchmark::State& state) {
    BenchHardware::Instance();
    LoadedComponent component;
    if (!FindsTheSoundCard(component)) state.SkipWithError("identification did not reach the bench's mixer");
    for (auto _ : state) benchmark::DoNotOptimize(component.Execute("<id/>"));
}

// The bench's share of each identification: the driver-name request, answered by the fake
// mixer on umockdev's thread, which a real driver answers in the kernel.
void BM_FakeMixerInfoRequest(benchmark::State& state) {
    BenchHardware::Instance();
    mixer_info info;
    for (auto _ : state) {
        const int mixer = ::open("/dev/mixer", O_RDONLY | O_CLOEXEC);
        if (mixer < 0 || ::ioctl(mixer, SOUND_MIXER_INFO, &info) != 0) {
            if (mixer >= 0) ::close(mixer);
            state.SkipWithError("the fake mixer did not answer");
            break;
        }
        ::close(mixer);
    }
}

}  // namespace

BENCHMARK(BM_VersionRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Catalog)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CatalogTextThroughPugixml)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IdentifyRescanningTheBus)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IdentifyScannedBus)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FakeMixerInfoRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();
