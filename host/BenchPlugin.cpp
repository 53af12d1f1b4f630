/*
 * Opens the bench's shared library on first use and looks up its entry points by symbol name, so
 * that the fault list and the bench come from one load.
 */
#include "host/BenchPlugin.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

#include "host/HostPaths.h"

namespace {

// Loaded once and never closed (see the header).
void* PluginHandle() {
    static void* handle = nullptr;
    // A failed load leaves the handle null, so a later call tries again.
    if (handle) return handle;
    std::string path = BenchPluginPath();
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error("cannot load the simulated bench " + path + ": " + dlerror());
    return handle;
}

void* PluginEntry(const char* symbol) {
    void* entry = dlsym(PluginHandle(), symbol);
    if (!entry) throw std::runtime_error(BenchPluginPath() + " is no simulated bench (no " + symbol + ")");
    return entry;
}

}  // namespace

std::unique_ptr<Bench> StartBenchPlugin(const BenchSettings& settings) {
    auto create = reinterpret_cast<CreateBenchFunction>(PluginEntry(createBenchSymbol));
    // The bench's destructor is plugin code too, so the library must outlive this pointer.
    return std::unique_ptr<Bench>(create(settings));
}

std::vector<BenchFault> BenchPluginFaults() {
    return reinterpret_cast<ListBenchFaultsFunction>(PluginEntry(listBenchFaultsSymbol))();
}
