#pragma once
#include <string>

// alsa-lib and libsamplerate, opened the first time the ALSA path calls into them rather than
// with the component. The component is loaded on every machine, OSS ones too, and alsa-lib is
// bound at load with thousands of relocations; so the component does not link either library,
// and its calls go through the entry points in AlsaEntryPoints.cpp, which look the real
// functions up here. Both libraries stay loaded for the rest of the process: handles and
// handlers they hold may outlive the component.
class AlsaLibrary {
public:
    // Opens both libraries once; false when either cannot be opened, with the loader's reason.
    static bool Available(std::string* reason = nullptr);
    // The address of `name` in whichever of the two libraries holds it; null when the libraries
    // cannot be opened or neither has the function.
    static void* EntryPoint(const char* name);
};
