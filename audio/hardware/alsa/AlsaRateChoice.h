#pragma once
#include <functional>

// The rate a sound is played or recorded at on an ALSA device. A sound server grants any rate
// and converts with its own converter, which at 22050 Hz takes 20 to 40 dB off a 10 kHz tone;
// so the device runs at its own rate, 48000 or 44100 Hz where it offers them, and the
// component converts in-process with libsoxr (Resampler.h). Never below 22050 Hz: a
// slower device cannot carry the 10 kHz reference tone.
constexpr unsigned int lowestDeviceRate = 22050;

// The first of 48000, 44100, `soundRate`, then the other standard rates from 22050 up, that
// `offered` accepts; with `canConvert` false only `soundRate` itself. 0 when none fits.
unsigned int ChooseDeviceRate(const std::function<bool(unsigned int)>& offered, unsigned int soundRate,
                              bool canConvert);
