#include "audio/tests/loopback/signal/Goertzel.h"

#include <cmath>

namespace signalpower {

TonePower GoertzelTonePower(const unsigned char* data, unsigned int length, int stride, int first,
                            unsigned int frequency) {
    long double previous = 0.0L;
    long double beforePrevious = 0.0L;
    const long double coefficient = 2.0L * cosl(PhaseStep(frequency));
    if (IsMeasurable(data, stride, first)) {
        const unsigned long strideBytes = static_cast<unsigned long>(stride);
        for (unsigned long i = static_cast<unsigned long>(first); i < length; i += strideBytes) {
            const long double sample = static_cast<long double>(static_cast<int>(data[i]) - silenceByte);
            const long double current = sample + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
    }
    // The last two states give the squared magnitude of the bin; the phase they drop is the
    // only difference from the direct transform, and the power does not depend on it.
    const long double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return TonePower{power, TonePowerToDecibels(power)};
}

}  // namespace signalpower
