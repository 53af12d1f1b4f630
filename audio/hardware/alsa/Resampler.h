#pragma once
#include <vector>

// Converts interleaved samples (-1 .. 1) from one rate to another with libsoxr at its 20-bit
// quality, its passband widened to 95 % of the lower rate's Nyquist frequency: a 10 kHz tone at
// 22050 Hz comes back within a hundredth of a dB over a round trip through 48000 Hz (alsa-lib's
// own linear converter loses about 3 dB), and what lies above 11025 Hz in a 48000 Hz recording
// folds back more than 120 dB down. It costs under a millisecond of processor time a second of
// stereo sound, where libsamplerate's best sinc converter, which keeps the same passband, took
// 18 ms (docs/performance.md). The same samples come back when the rates are equal, nothing for
// an empty input. Raises VokError naming libsoxr when it cannot be opened or the conversion
// fails.
std::vector<float> Resample(const std::vector<float>& samples, int channels, int fromRate, int toRate);

struct soxr;

// The same conversion a piece at a time, for a sound too long to hold whole: the converter keeps
// its state between pieces, so the pieces join as one sound. The pieces come back unchanged
// when the rates are equal.
class StreamResampler {
public:
    // Raises VokError naming libsoxr when it cannot be opened or set up.
    StreamResampler(int channels, int fromRate, int toRate);
    ~StreamResampler();
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;

    // The converted samples of the next piece (whole frames, interleaved); with `last`, also
    // what the converter still holds. Raises VokError when the conversion fails.
    std::vector<float> Convert(const std::vector<float>& samples, bool last);

private:
    void Fail(const char* reason) const;

    int channels;
    int fromRate;
    int toRate;
    soxr* state = nullptr;
};
