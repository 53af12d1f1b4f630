/*
 * Looks up alsa-lib and libsoxr functions by name at run time. Each library is held by a
 * function-local static that opens it on first request, once even if several threads ask together,
 * and keeps either the handle or the loader's message. The prefix of a function's name picks the
 * library.
 */
#include "audio/hardware/alsa/AlsaLibrary.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace {

// The sonames of the versions the component is built against.
constexpr const char* alsaLibraryName = "libasound.so.2";
constexpr const char* converterLibraryName = "libsoxr.so.0";
constexpr const char* converterFunctionPrefix = "soxr_";

// One library, opened at its first use.
class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) : soname(soname) {}

    void* Handle() {
        std::call_once(opened, [this] {
            // RTLD_NOW makes an unresolved symbol fail here, with a reason, rather than at some
            // later call.
            handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (handle) return;
            const char* reason = ::dlerror();
            failure = reason ? reason : std::string("cannot open ") + soname;
        });
        return handle;
    }
    const std::string& Failure() {
        // The open must have been tried before the text means anything; it stays empty on success.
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

LazyLibrary& Converter() {
    static LazyLibrary library(converterLibraryName);
    return library;
}

bool Report(LazyLibrary& library, std::string* reason) {
    bool open = library.Handle() != nullptr;
    if (reason) *reason = library.Failure();
    return open;
}

}  // namespace

bool AlsaLibrary::Available(std::string* reason) { return Report(Alsa(), reason); }

bool AlsaLibrary::ConverterAvailable(std::string* reason) { return Report(Converter(), reason); }

void* AlsaLibrary::EntryPoint(const char* name) {
    // "soxr_create" goes to libsoxr; a name without the prefix goes to alsa-lib.
    const bool converter = std::strncmp(name, converterFunctionPrefix, std::strlen(converterFunctionPrefix)) == 0;
    void* handle = (converter ? Converter() : Alsa()).Handle();
    return handle ? ::dlsym(handle, name) : nullptr;
}
