/*
 * Correlates one channel with a cosine and a sine, sharing the guard, phase step and zero byte
 * with signalpower so that a mismatch points to the loop or the final sum.
 */
#include "benchmarks/LiteralTonePower.h"

#include <cmath>

#include "audio/tests/loopback/signal/SignalPower.h"

long double LiteralTonePower(const unsigned char* data, unsigned int length, int stride, int first,
                             unsigned int frequency) {
    if (!signalpower::IsMeasurable(data, stride, first)) return 0.0L;
    const long double step = signalpower::PhaseStep(frequency);
    long double cosines = 0.0L;
    long double sines = 0.0L;
    // The index is signed here; stride 2 and first 3 start at frame 1.
    for (long i = first; i < static_cast<long>(length); i += stride) {
        const long double sample = static_cast<long double>(data[i] - signalpower::silenceByte);
        const long double phase = static_cast<long double>(i / stride) * step;
        cosines += sample * cosl(phase);
        sines += sample * sinl(phase);
    }
    return cosines * cosines + sines * sines;
}
