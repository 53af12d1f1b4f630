#pragma once
#include <memory>
#include <vector>

#include "host/Bench.h"

// Loads rodadev-bench.so from the library directory and sets its bench up. The plugin stays
// loaded to the end of the process: the component, loaded after it, keeps using the bench's
// device nodes and its ALSA PCM plugin, and umockdev's threads may still be winding down.
// Raises std::runtime_error when the plugin cannot be loaded or its bench cannot be set up
// (whether it is installed at all is checked with the command line, a usage error).
std::unique_ptr<Bench> StartBenchPlugin(const BenchSettings& settings);
// The loopback station's faults, as the installed plugin names them; raises std::runtime_error
// when the plugin cannot be loaded.
std::vector<BenchFault> BenchPluginFaults();
