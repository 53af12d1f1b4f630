#include "simulator/station/LoopResponse.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace loopresponse {

namespace {

// Zeros after the signal, so that the ringing of its end does not wrap round onto its start:
// the response's skirt is some 300 Hz wide, its impulse response a few hundred frames long.
// The transform's length is a multiple of a power of two, which FFTW takes fastest (a length
// with a large prime factor would cost several times as much).
constexpr std::size_t paddingFrames = 4096;
constexpr std::size_t lengthStep = 4096;

struct PlanDeleter {
    void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
struct BufferDeleter {
    void operator()(void* buffer) const { fftw_free(buffer); }
};
using Plan = std::unique_ptr<fftw_plan_s, PlanDeleter>;

// Recordings start on the benches' own threads while the host may plan its report's spectra:
// FFTW's planner is not thread-safe until told to be.
std::mutex& PlannerLock() {
    static std::once_flag once;
    std::call_once(once, [] { fftw_make_planner_thread_safe(); });
    static std::mutex lock;
    return lock;
}

// One channel of `signal` through the response, in place.
void FilterChannel(ReferenceSignal& signal, int channel, double binHertz, std::size_t length) {
    const std::size_t frames = signal.Frames();
    const std::size_t bins = length / 2 + 1;
    std::unique_ptr<double, BufferDeleter> samples(fftw_alloc_real(length));
    std::unique_ptr<fftw_complex, BufferDeleter> spectrum(fftw_alloc_complex(bins));
    Plan forward, backward;
    {
        std::lock_guard<std::mutex> lock(PlannerLock());
        forward.reset(fftw_plan_dft_r2c_1d(static_cast<int>(length), samples.get(), spectrum.get(), FFTW_ESTIMATE));
        backward.reset(fftw_plan_dft_c2r_1d(static_cast<int>(length), spectrum.get(), samples.get(), FFTW_ESTIMATE));
    }
    const auto stride = static_cast<std::size_t>(signal.channels);
    std::fill(samples.get(), samples.get() + length, 0.0);
    for (std::size_t n = 0; n < frames; ++n) samples.get()[n] = signal.samples[n * stride + channel];
    fftw_execute(forward.get());
    // FFTW's transforms are unnormalised: the round trip multiplies by the length.
    for (std::size_t k = 0; k < bins; ++k) {
        const double gain = GainAt(static_cast<double>(k) * binHertz) / static_cast<double>(length);
        spectrum.get()[k][0] *= gain;
        spectrum.get()[k][1] *= gain;
    }
    fftw_execute(backward.get());
    for (std::size_t n = 0; n < frames; ++n)
        signal.samples[n * stride + channel] = static_cast<float>(samples.get()[n]);
    std::lock_guard<std::mutex> lock(PlannerLock());
    forward.reset();
    backward.reset();
}

}  // namespace

const std::vector<Point>& Measured() {
    // libsamplerate's SRC_SINC_BEST_QUALITY from 48000 to 22050 Hz after a loop through a
    // PipeWire null sink at 48000 Hz (flat within 0.001 dB by itself): tones of amplitude 0.5,
    // the best of three tries each. 1, 5 and 9 kHz came back at 0.000 dB as 10 kHz did.
    static const std::vector<Point> points = {
        {10000, 0.0},     {10200, 0.0},     {10400, -0.036},  {10500, -0.587},  {10600, -3.311},
        {10700, -10.554}, {10800, -24.732}, {10900, -49.477}, {11000, -96.658},
    };
    return points;
}

double GainAt(double hertz) {
    const std::vector<Point>& points = Measured();
    if (hertz <= points.front().hertz) return 1.0;
    auto above = std::lower_bound(points.begin(), points.end(), hertz,
                                  [](const Point& point, double value) { return point.hertz < value; });
    // Past the last point the skirt goes on falling as it fell between the last two.
    if (above == points.end()) --above;
    auto below = above - 1;
    const double share = (hertz - below->hertz) / (above->hertz - below->hertz);
    const double decibels = below->decibels + share * (above->decibels - below->decibels);
    return std::pow(10.0, decibels / 20);
}

ReferenceSignal Through(const ReferenceSignal& signal, int rate) {
    if (rate != recordingRate || signal.channels <= 0 || signal.rate <= 0 || signal.Frames() == 0) return signal;
    ReferenceSignal filtered = signal;
    const std::size_t length = (signal.Frames() + paddingFrames + lengthStep - 1) / lengthStep * lengthStep;
    const double binHertz = static_cast<double>(signal.rate) / static_cast<double>(length);
    for (int channel = 0; channel < signal.channels; ++channel) FilterChannel(filtered, channel, binHertz, length);
    return filtered;
}

}  // namespace loopresponse
