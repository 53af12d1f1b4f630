#pragma once
#include <optional>
#include <string>
#include <vector>

#include "simulator/station/StationInputs.h"

// The samples of a PCM WAV file (8-bit unsigned, 16-bit signed), as a player would send them,
// read as the component's player reads them (PcmWave). Empty for a file that cannot be read or
// is no PCM WAV, with the reason in `error`.
std::optional<ReferenceSignal> ReadWavFile(const std::string& path, std::string* error = nullptr);
// The same from the file's bytes.
std::optional<ReferenceSignal> DecodeWav(const std::vector<unsigned char>& bytes, std::string* error = nullptr);
