#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a PCM WAV file: a RIFF header with one format chunk and one data chunk holding
// `samples` (interleaved, `channels` to a frame), each stored in `bits` / 8 little-endian bytes
// as given (16: signed samples; 8: the caller gives the unsigned stored value).
std::string PcmWaveText(int channels, int rate, int bits, const std::vector<std::int16_t>& samples);
