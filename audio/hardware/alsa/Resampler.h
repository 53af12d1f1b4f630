#pragma once
#include <vector>

// Converts interleaved samples (-1 .. 1) from one rate to another with libsamplerate's best
// sinc converter: it keeps a 10 kHz tone at 22050 Hz within a tenth of a dB over a round trip
// through 48000 Hz, where alsa-lib's own linear converter loses about 3 dB. The same samples
// come back when the rates are equal, nothing for an empty input. Raises VokError naming
// libsamplerate when it cannot be opened or the conversion fails.
std::vector<float> Resample(const std::vector<float>& samples, int channels, int fromRate, int toRate);

typedef struct SRC_STATE_tag SRC_STATE;

// The same conversion a piece at a time, for a sound too long to hold whole: the converter keeps
// its state between pieces, so the pieces join as one sound. The pieces come back unchanged
// when the rates are equal.
class StreamResampler {
public:
    // Raises VokError naming libsamplerate when it cannot be opened or set up.
    StreamResampler(int channels, int fromRate, int toRate);
    ~StreamResampler();
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;

    // The converted samples of the next piece (whole frames, interleaved); with `last`, also
    // what the converter still holds. Raises VokError when the conversion fails.
    std::vector<float> Convert(const std::vector<float>& samples, bool last);

private:
    int channels;
    int fromRate;
    int toRate;
    SRC_STATE* state = nullptr;
};
