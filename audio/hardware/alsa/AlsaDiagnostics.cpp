#include "audio/hardware/alsa/AlsaDiagnostics.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>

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
    dbgprintf("[alsa] %s: %s%s%s\n", function ? function : "", text, error ? ": " : "",
              error ? snd_strerror(error) : "");
}

// alsa-lib stays loaded when the component is unloaded; its handler must not be left pointing
// into code that is gone.
class DebugRoute {
public:
    DebugRoute() { snd_lib_error_set_handler(&ToDebug); }
    ~DebugRoute() { snd_lib_error_set_handler(nullptr); }
};

}  // namespace

void RouteAlsaMessagesToDebug() { static DebugRoute route; }
