#include "audio/hardware/alsa/AlsaPluginLibraries.h"

#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <set>
#include <string>

#include "common/Debug.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RODADEV_HAS_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef RODADEV_HAS_ADDRESS_SANITIZER
#define RODADEV_HAS_ADDRESS_SANITIZER 0
#endif
#if defined(__SANITIZE_ADDRESS__) || RODADEV_HAS_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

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

std::mutex keptMutex;
// Leaked on purpose: an abandoned call's thread may still come here while the process exits.
// Once the host has unloaded the component nothing points at it any more, so a leak checker
// is told that it is meant (with what it holds).
std::set<std::string>& KeptObjects() {
    static auto* kept = [] {
        auto* objects = new std::set<std::string>;
#if defined(__SANITIZE_ADDRESS__) || RODADEV_HAS_ADDRESS_SANITIZER
        __lsan_ignore_object(objects);
#endif
        return objects;
    }();
    return *kept;
}

}  // namespace

void AlsaPluginLibraries::KeepWhatLoads(const std::function<void()>& call) {
    const std::set<std::string> before = LoadedObjects();
    call();
    const std::set<std::string> after = LoadedObjects();
    std::lock_guard<std::mutex> lock(keptMutex);
    for (const std::string& name : after) {
        if (before.count(name) || KeptObjects().count(name)) continue;
        // RTLD_NODELETE on an object already loaded marks it never to be unloaded; the reference
        // taken here is given back at once, the mark stays.
        void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        if (!handle) continue;  // closed meanwhile by another thread's device
        ::dlclose(handle);
        KeptObjects().insert(name);
        dbgprintf("[alsa] kept loaded: %s\n", name.c_str());
    }
}

int AlsaPluginLibraries::Kept() {
    std::lock_guard<std::mutex> lock(keptMutex);
    return static_cast<int>(KeptObjects().size());
}
