// The entry point of rodadev-bench.so, the simulated bench the host loads for --simulate.
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Bench.h"
#include "simulator/bench-plugin/SimulatedBench.h"
#include "simulator/machine/TempDirectory.h"
#include "simulator/station/StationFaults.h"

namespace {

// The bench's ALSA PCM plugin is installed beside this plugin, as the build puts it beside it.
std::string PluginDirectory() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PluginDirectory), &info) || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Bench* RodadevCreateBench(const BenchSettings& settings) {
    // A host killed while simulating had no time to put its bench away.
    TempDirectory::RemoveLeftovers();
    // A real machine's layout names its card by its codec, unless the line names another.
    std::optional<std::string> driver = settings.driverName;
    if (!driver && settings.layoutFile.empty())
        driver = settings.alsa ? SimulatedBench::defaultAlsaMixerName : SimulatedBench::defaultDriverName;
    auto bench =
        std::make_unique<SimulatedBench>(driver, settings.faults, settings.alsa ? SoundPath::Alsa : SoundPath::Oss,
                                         PluginDirectory(), settings.layoutFile);
    if (settings.playerGap) bench->HearPlayerStartGap();
    if (!settings.keepsLog) bench->KeepNoLog();
    return bench.release();
}

extern "C" __attribute__((visibility("default"))) std::vector<BenchFault> RodadevBenchFaults() {
    std::vector<BenchFault> faults;
    for (const StationFaultInfo& info : StationFaultTable()) faults.push_back({info.name, info.description});
    return faults;
}
