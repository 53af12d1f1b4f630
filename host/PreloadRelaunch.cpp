#include "host/PreloadRelaunch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

const char preloadLibrary[] = "libumockdev-preload.so.0";

// Also true after a relaunch whose preload the loader could not find: the bench then says so
// itself, instead of the program running itself again for ever.
bool PreloadNamed() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload.so");
}

}  // namespace

void RelaunchUnderPreload(char** argv) {
    if (PreloadNamed()) return;
    const char* previous = std::getenv("LD_PRELOAD");
    std::string preload = preloadLibrary;
    if (previous && *previous) preload += std::string(":") + previous;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    execv("/proc/self/exe", argv);
    throw std::runtime_error(std::string("cannot run again under ") + preloadLibrary + ": " + std::strerror(errno));
}
