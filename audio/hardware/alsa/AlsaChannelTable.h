#pragma once
#include <string>

// The simple mixer element ("Master", "PCM", "Line", ...) that plays the part of an OSS mixer
// channel name ("vol", "pcm", "line", ...); empty for a name that is not an OSS channel.
std::string AlsaElementName(const std::string& ossName);
