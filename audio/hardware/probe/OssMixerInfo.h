#pragma once
#include <string>

// The OSS mixer driver's name (SOUND_MIXER_INFO on `path`), with the debug line
// "[driver] name: %s"; false when the device cannot be opened or the request fails.
bool ReadOssMixerName(const std::string& path, std::string* name);
