#pragma once
#include "audio/tests/loopback/signal/SignalPower.h"

// A second way to the same single-bin tone power, by the Goertzel recursion: one cosine per
// call instead of two per sample. Kept only to compare and time against MeasureTonePower; no
// test judges a recording with it, since its rounding differs from the direct transform.

namespace signalpower {

// Power and dB (the same definition and floor as MeasureTonePower) of the bytes first,
// first+stride, ... below length; a null buffer, a stride below 1 or a negative first
// measures nothing.
TonePower GoertzelTonePower(const unsigned char* data, unsigned int length, int stride, int first,
                            unsigned int frequency);

}  // namespace signalpower
