#pragma once
#include <string>
#include <vector>

// Byte-level helpers shared by the WAV and MIDI writers: RIFF is little-endian,
// standard MIDI files are big-endian.

void AppendLittleEndian(std::vector<unsigned char>& out, unsigned long value, unsigned bytes);
void AppendBigEndian(std::vector<unsigned char>& out, unsigned long value, unsigned bytes);

// Appends the four characters of a chunk tag such as "RIFF" or "MTrk".
void AppendTag(std::vector<unsigned char>& out, const char* tag);

// Throws std::runtime_error naming the file when it cannot be written completely.
void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);
