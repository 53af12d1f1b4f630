#pragma once
#include <cstddef>
#include <string>

// The OSS sequencer device that plays the MIDI bytes written to it.
extern const char sequencerDevice[];

// The copy moves the file in pieces of this size.
constexpr std::size_t midiCopyBufferSize = 4096;

// Copies the bytes of `file` to the sequencer device in order. Stops silently when either
// cannot be opened or a read or write fails; the operator's answer reports the outcome.
void CopyMidiToSequencer(const std::string& file);
