/*
 * Finds the bench's factory in the shared library by its symbol name and passes the new instance
 * to a unique_ptr; a failure to load or find it raises an error naming the path.
 */
#include "host/BenchPlugin.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

#include "host/HostPaths.h"

std::unique_ptr<Bench> StartBenchPlugin(const BenchSettings& settings) {
    std::string path = BenchPluginPath();
    // RTLD_NOW resolves every function at load, so a missing one fails here, not mid-run.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error("cannot load the simulated bench " + path + ": " + dlerror());
    auto create = reinterpret_cast<CreateBenchFunction>(dlsym(handle, createBenchSymbol));
    if (!create) throw std::runtime_error(path + " is no simulated bench (no " + createBenchSymbol + ")");
    return std::unique_ptr<Bench>(create(settings));
}
