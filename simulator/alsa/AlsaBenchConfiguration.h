#pragma once
#include <string>

// The ALSA configuration of the bench, in force for this process while the object lives:
// control "hw:N" reaches the fake control nodes, and "hw", "plughw" and "default" PCMs are the
// bench's own PCM plugin (libasound_module_pcm_rodabench.so of the build), which plays into
// and records from the bench's PCM bridge. Nothing of the machine's own ALSA configuration is
// read. alsa-lib finds it through ALSA_CONFIG_PATH, which a process under umockdev's preload
// library gets while it loads, before any thread runs (the environment cannot be changed
// safely once umockdev's thread reads it); the file itself exists only while the object
// lives, one at a time. Without the preload library nothing is set and the object throws.
class AlsaBenchConfiguration {
public:
    // `pluginDirectory`: where the build put the plugin; the build directory by default.
    // Raises std::runtime_error when the process has no bench configuration path or the
    // file cannot be written.
    explicit AlsaBenchConfiguration(const std::string& pluginDirectory = "");
    ~AlsaBenchConfiguration();
    AlsaBenchConfiguration(const AlsaBenchConfiguration&) = delete;
    AlsaBenchConfiguration& operator=(const AlsaBenchConfiguration&) = delete;

    const std::string& Path() const { return path; }
    // The configuration text it writes.
    static std::string Text(const std::string& pluginPath);

private:
    std::string path;
};
