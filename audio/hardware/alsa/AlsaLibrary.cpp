/*
 * Opens each of the two libraries at most once and finds functions in them by name. The name's
 * prefix picks the library, whose handle is kept in a function-local static for later lookups. A
 * failed open is remembered with its reason and not tried again.
 */
#include "audio/hardware/alsa/AlsaLibrary.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace {

// The sonames of the versions the component is built against.
constexpr const char* alsaLibraryName = "libasound.so.2";
constexpr const char* samplerateLibraryName = "libsamplerate.so.0";
constexpr const char* samplerateFunctionPrefix = "src_";

// One library, opened at its first use.
class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) : soname(soname) {}

    void* Handle() {
        std::call_once(opened, [this] {
            // RTLD_NOW makes an unresolved symbol fail here, with a reason, instead of at some
            // later call.
            handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (handle) return;
            const char* reason = ::dlerror();
            failure = reason ? reason : std::string("cannot open ") + soname;
        });
        return handle;
    }
    const std::string& Failure() {
        // The reason is filled in by the open, so that has to run first. It stays empty after a
        // success.
        Handle();
        return failure;
    }

private:
    const char* soname;
    std::once_flag opened;
    void* handle = nullptr;
    std::string failure;
};

LazyLibrary& Alsa() {
    static LazyLibrary library(alsaLibraryName);
    return library;
}

LazyLibrary& Samplerate() {
    static LazyLibrary library(samplerateLibraryName);
    return library;
}

bool Report(LazyLibrary& library, std::string* reason) {
    bool open = library.Handle() != nullptr;
    if (reason) *reason = library.Failure();
    return open;
}

}  // namespace

bool AlsaLibrary::Available(std::string* reason) { return Report(Alsa(), reason); }

bool AlsaLibrary::SamplerateAvailable(std::string* reason) { return Report(Samplerate(), reason); }

void* AlsaLibrary::EntryPoint(const char* name) {
    // Compares the first four characters: "src_simple" goes to libsamplerate, "snd_pcm_open" to
    // alsa-lib.
    const bool samplerate = std::strncmp(name, samplerateFunctionPrefix, std::strlen(samplerateFunctionPrefix)) == 0;
    void* handle = (samplerate ? Samplerate() : Alsa()).Handle();
    return handle ? ::dlsym(handle, name) : nullptr;
}
