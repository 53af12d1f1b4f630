#pragma once
#include <string>

// alsa-lib and libsoxr (the rate converter), opened the first time the ALSA path calls into them rather than
// with the component. The component is loaded on every machine, OSS ones too, and alsa-lib is
// bound at load with thousands of relocations; so the component does not link either library,
// and its calls go through the entry points in AlsaEntryPoints.cpp, which look the real
// functions up here. libsoxr is opened only when a sound has to change rate, so a
// machine without it still has its card. Both libraries stay loaded for the rest of the
// process: handles and handlers they hold may outlive the component.
class AlsaLibrary {
public:
    // Opens alsa-lib once; false when it cannot be opened, with the loader's reason.
    static bool Available(std::string* reason = nullptr);
    // Opens libsoxr once; false when it cannot be opened, with the loader's reason.
    static bool ConverterAvailable(std::string* reason = nullptr);
    // The address of `name` ("snd_*" in alsa-lib, "soxr_*" in libsoxr); null when its
    // library cannot be opened or lacks the function.
    static void* EntryPoint(const char* name);
};
