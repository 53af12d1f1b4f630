#include "audio/hardware/alsa/AlsaPluginLibraries.h"

#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <set>
#include <string>

#include "common/Debug.h"

namespace {

std::set<std::string> LoadedObjects() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// The objects marked so far. It goes with the component (at its unloading or the process's exit);
// an abandoned call's thread that comes back while the process exits finds it closed and marks
// nothing, rather than a list already destroyed: the component stays loaded while such a thread
// is out (AlsaWatchdog), so this only happens at exit, where the storage is still there.
class KeptObjects {
public:
    ~KeptObjects() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        names.clear();
    }
    std::mutex mutex;
    bool closed = false;
    std::set<std::string> names;
};

KeptObjects kept;

}  // namespace

void AlsaPluginLibraries::KeepWhatLoads(const std::function<void()>& call) {
    const std::set<std::string> before = LoadedObjects();
    call();
    const std::set<std::string> after = LoadedObjects();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.closed) return;
    for (const std::string& name : after) {
        if (before.count(name) || kept.names.count(name)) continue;
        // RTLD_NODELETE on an object already loaded marks it never to be unloaded; the reference
        // taken here is given back at once, the mark stays.
        void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        if (!handle) continue;  // closed meanwhile by another thread's device
        ::dlclose(handle);
        kept.names.insert(name);
        dbgprintf("[alsa] kept loaded: %s\n", name.c_str());
    }
}

int AlsaPluginLibraries::Kept() {
    std::lock_guard<std::mutex> lock(kept.mutex);
    return static_cast<int>(kept.names.size());
}
