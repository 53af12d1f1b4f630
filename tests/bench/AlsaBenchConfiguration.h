#pragma once
#include <string>

#include "tests/bench/TempDirectory.h"

// The ALSA configuration of the bench, in force for this process while the object lives
// (ALSA_CONFIG_PATH, which alsa-lib reads again at each open): control "hw:N" reaches the
// fake control nodes, and "hw", "plughw" and "default" PCMs are the bench's own PCM plugin
// (libasound_module_pcm_rodabench.so of the build), which plays into and records from the
// bench's PCM bridge. Nothing of the machine's own ALSA configuration is read.
class AlsaBenchConfiguration {
public:
    // `pluginDirectory`: where the build put the plugin; the build directory by default.
    explicit AlsaBenchConfiguration(const std::string& pluginDirectory = "");
    ~AlsaBenchConfiguration();
    AlsaBenchConfiguration(const AlsaBenchConfiguration&) = delete;
    AlsaBenchConfiguration& operator=(const AlsaBenchConfiguration&) = delete;

    const std::string& Path() const { return path; }
    // The configuration text it wrote.
    static std::string Text(const std::string& pluginPath);

private:
    TempDirectory directory;
    std::string path;
    bool hadPrevious = false;
    std::string previous;
};
