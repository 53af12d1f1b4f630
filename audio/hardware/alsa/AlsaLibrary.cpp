#include "audio/hardware/alsa/AlsaLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace {

// The sonames of the versions the component is built against.
constexpr const char* alsaLibraryName = "libasound.so.2";
constexpr const char* samplerateLibraryName = "libsamplerate.so.0";

struct OpenedLibraries {
    void* alsa = nullptr;
    void* samplerate = nullptr;
    std::string failure;
};

void* Open(const char* name, std::string& failure) {
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle && failure.empty()) {
        const char* reason = ::dlerror();
        failure = reason ? reason : std::string("cannot open ") + name;
    }
    return handle;
}

const OpenedLibraries& Libraries() {
    static OpenedLibraries libraries;
    static std::once_flag opened;
    std::call_once(opened, [] {
        libraries.alsa = Open(alsaLibraryName, libraries.failure);
        libraries.samplerate = Open(samplerateLibraryName, libraries.failure);
    });
    return libraries;
}

}  // namespace

bool AlsaLibrary::Available(std::string* reason) {
    const OpenedLibraries& libraries = Libraries();
    if (reason) *reason = libraries.failure;
    return libraries.alsa && libraries.samplerate;
}

void* AlsaLibrary::EntryPoint(const char* name) {
    if (!Available()) return nullptr;
    const OpenedLibraries& libraries = Libraries();
    void* entry = ::dlsym(libraries.alsa, name);
    return entry ? entry : ::dlsym(libraries.samplerate, name);
}
