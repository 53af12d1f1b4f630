// A host cut down to one job per run, for the figures only a fresh process shows: the first
// load of the component with every library it brings, and the memory that loading and one
// identification add. It links nothing of ours, so whatever the component needs is counted.
//
//   rodadev_bench_host LIBRARY load       prints the nanoseconds that dlopen, Initialize,
//                                          Uninitialize and dlclose took together
//   rodadev_bench_host LIBRARY identify   prints the resident KiB that dlopen, Initialize,
//                                          SetCallback and one "<id/>" added, the part of it
//                                          there before "<id/>", and the number of devices in
//                                          the reply
// Exits with 2 on wrong arguments and 1 when the library or one of its functions is missing.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include "benchmarks/resident-memory/ResidentMemory.h"

namespace {

const char* const configuration = "<config component=\"vudozeraze.so\"/>";

// The exported functions this host calls, looked up as a host looks them up.
struct Exports {
    void* handle = nullptr;
    void (*Initialize)(const char*) = nullptr;
    void (*Uninitialize)(const char*) = nullptr;
    char* (*SetCallback)(char* (*)(const char*)) = nullptr;
    void (*FreeLastSetCallbackResult)() = nullptr;
    char* (*ExecuteXMLCommand)(const char*) = nullptr;
    void (*FreeLastExecuteXMLCommandResult)() = nullptr;
};

template <typename Function>
bool Find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

bool Load(const char* library, Exports& exports) {
    exports.handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!exports.handle) {
        std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
        return false;
    }
    void* const handle = exports.handle;
    return Find(handle, "Initialize", exports.Initialize) && Find(handle, "Uninitialize", exports.Uninitialize) &&
           Find(handle, "SetCallback", exports.SetCallback) &&
           Find(handle, "FreeLastSetCallbackResult", exports.FreeLastSetCallbackResult) &&
           Find(handle, "ExecuteXMLCommand", exports.ExecuteXMLCommand) &&
           Find(handle, "FreeLastExecuteXMLCommandResult", exports.FreeLastExecuteXMLCommandResult);
}

// Events are not this host's business; a null reply is the empty answer.
char* IgnoreEvent(const char*) { return nullptr; }

int CountDevices(const char* reply) {
    int devices = 0;
    for (const char* at = reply; at && (at = std::strstr(at, "<device ")); ++at) ++devices;
    return devices;
}

int TimeLoad(const char* library) {
    Exports exports;
    const auto start = std::chrono::steady_clock::now();
    if (!Load(library, exports)) return 1;
    exports.Initialize(configuration);
    exports.Uninitialize(nullptr);
    dlclose(exports.handle);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(elapsed).count()));
    return 0;
}

int MeasureIdentify(const char* library) {
    Exports exports;
    const long before = ResidentKiB();
    if (!Load(library, exports)) return 1;
    exports.Initialize(configuration);
    exports.SetCallback(&IgnoreEvent);
    exports.FreeLastSetCallbackResult();
    const long initialised = ResidentKiB();
    const int devices = CountDevices(exports.ExecuteXMLCommand("<id/>"));
    exports.FreeLastExecuteXMLCommandResult();
    const long identified = ResidentKiB();
    exports.Uninitialize(nullptr);
    dlclose(exports.handle);
    std::printf("%ld %ld %d\n", identified - before, initialised - before, devices);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIBRARY load|identify\n", argv[0]);
        return 2;
    }
    const std::string job = argv[2];
    if (job == "load") return TimeLoad(argv[1]);
    if (job == "identify") return MeasureIdentify(argv[1]);
    std::fprintf(stderr, "unknown job %s\n", argv[2]);
    return 2;
}
