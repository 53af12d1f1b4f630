// A machine without alsa-lib and libsoxr, as far as a process preloading this sees:
// dlopen of either library fails as the loader fails for a library that is not installed.
// RODADEV_REFUSED_LIBRARIES names the ones to refuse instead ("libsoxr.so.0": a machine
// with alsa-lib alone). Everything else is opened as usual.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

bool Refused(const char* file) {
    if (!file) return false;
    const char* named = std::getenv("RODADEV_REFUSED_LIBRARIES");
    if (!named || !*named) return std::strcmp(file, "libasound.so.2") == 0 || std::strcmp(file, "libsoxr.so.0") == 0;
    const std::string list = std::string(",") + named + ",";
    return list.find(std::string(",") + file + ",") != std::string::npos;
}

const char* refusal = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* file, int mode) {
    using Open = void* (*)(const char*, int);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (!Refused(file)) return next(file, mode);
    refusal = "cannot open shared object file: No such file or directory";
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) char* dlerror() {
    using Error = char* (*)();
    static const Error next = reinterpret_cast<Error>(dlsym(RTLD_NEXT, "dlerror"));
    if (!refusal) return next();
    const char* reported = refusal;
    refusal = nullptr;
    return const_cast<char*>(reported);
}
