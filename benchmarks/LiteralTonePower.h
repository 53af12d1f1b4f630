#pragma once

// The tone power written word for word from its definition: the frame number taken as i / stride
// at every sample, then cosl and sinl of frame x step. The benchmarks time it beside the
// production routine and require both to agree to the last bit.
long double LiteralTonePower(const unsigned char* data, unsigned int length, int stride, int first,
                             unsigned int frequency);
