#include "audio/hardware/alsa/AlsaDiagnostics.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "common/Debug.h"

namespace {

void ToDebug(const char* file, int line, const char* function, int error, const char* format, ...) {
    (void)file;
    (void)line;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    dbgprintf("[alsa] %s: %s%s%s\n", function ? function : "", text, error ? ": " : "", error ? snd_strerror(error) : "");
}

}  // namespace

void RouteAlsaMessagesToDebug() {
    static std::once_flag routed;
    std::call_once(routed, [] { snd_lib_error_set_handler(&ToDebug); });
}
