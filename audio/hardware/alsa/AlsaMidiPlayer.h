#pragma once
#include <string>

// Plays a standard MIDI file to the first synth port of the ALSA sequencer, as a sequencer
// client of its own, and returns when the last event has sounded. Raises VokError naming what
// is missing: no sequencer ("/dev/snd/seq"), no synth port, or a file that is not MIDI.
void PlayMidiOnSequencer(const std::string& file);
