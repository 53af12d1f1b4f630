#pragma once
#include <cstdint>
#include <vector>

#include "common/PcmWave.h"

// What the loopback station reads from the machine it is cabled to. The OSS bench answers
// these from its fake mixer and simulated port space; an ALSA bench from its own fakes.

// The card's mixer as OSS numbers it: a level word per channel 0..24 (left percent in the low
// byte, right percent in the next) and the recording-source mask (bit n selects channel n).
class MixerState {
public:
    virtual ~MixerState() = default;
    // 0 for a channel the card lacks or a number outside 0..24.
    virtual int Level(int channel) const = 0;
    virtual unsigned int RecordingSources() const = 0;
    // The linear gain an input's preamplifier adds before its level (a microphone boost that
    // is on); 1 for none, as OSS cards have.
    virtual double InputBoost(int channel) const {
        (void)channel;
        return 1.0;
    }
    // The linear gain at which the card mixes the input into its outputs (a monitor or
    // sidetone path that is on); 0 when off, as OSS cards have it.
    virtual double InputMonitor(int channel) const {
        (void)channel;
        return 0.0;
    }
};

// The test fixture's relay register 0x1292 as it holds it now; 0 at power-up.
class RelayState {
public:
    virtual ~RelayState() = default;
    virtual std::uint8_t RelayWord() const = 0;
};

// The signal a player sends to the card: interleaved samples in -1 .. 1 of full scale, as the
// component's own player reads them from a file.
using ReferenceSignal = PcmWave;

// The format a recording is made in. Unsigned 8-bit and signed 16-bit little-endian samples
// are served; any other encoding is served as 8-bit.
struct RecordingFormat {
    enum class Encoding { U8, S16LE };
    Encoding encoding = Encoding::U8;
    int channels = 1;
    int rate = 22050;

    int BytesPerFrame() const { return channels * (encoding == Encoding::S16LE ? 2 : 1); }
};

// The card's inputs, with the OSS mixer channel of each.
enum class StationInput { None, Mic, Line, CD, Aux };

namespace stationchannel {
constexpr int vol = 0;
constexpr int pcm = 4;
constexpr int line = 6;
constexpr int mic = 7;
constexpr int cd = 8;
constexpr int video = 22;
}  // namespace stationchannel
