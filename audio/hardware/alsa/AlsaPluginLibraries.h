#pragma once
#include <functional>

// alsa-lib loads a device's plugin (pipewire-alsa, alsa-plugins' pulse and jack) at each open of
// a PCM or a control and unloads it at each close, and the plugin brings its sound server's
// client libraries and modules with it: through PipeWire about twenty objects, libsystemd and
// libgcrypt among them, mapped and relocated afresh for every open. A loopback run opens the
// server's control and PCMs some twenty-five times, and loading took half of the run's
// processor time (docs/performance.md). So what an open loads stays loaded for the rest of the
// process, as alsa-lib itself does: the next open finds it mapped.
namespace AlsaPluginLibraries {

// Runs `call` and keeps loaded every shared object that came in while it ran and is still
// loaded when it returns (an open's, not a closed device's; another thread's load at that
// moment would be kept too). Objects loaded before it, the component among them, are left as
// they are, so the host can still unload the component.
void KeepWhatLoads(const std::function<void()>& call);

// How many objects are kept so far, in this process.
int Kept();

}  // namespace AlsaPluginLibraries
