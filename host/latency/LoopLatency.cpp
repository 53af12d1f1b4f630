/*
 * Plays a repeating probe while recording it, reads the loop's delay from successive periods of
 * the recording, and reports the result as text or JSON. Measure does the device work: it keeps
 * the output filled, collects samples, and notes how the two streams' positions relate, then
 * analyses the recording once it is complete. FromReadings turns the readings into per-channel
 * figures without touching a device. A channel's `heard` flag decides whether its figures are
 * printed or replaced by "no signal" or null.
 */
#include "host/latency/LoopLatency.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "host/latency/LatencyPcm.h"
#include "host/latency/MultiSine.h"
#include "host/report/JsonText.h"

namespace {

// The rate asked for; a device with another one of its own keeps that.
constexpr unsigned int wantedRate = 48000;
// Each stream may settle on another count, so the code below takes playback's and capture's
// channels separately.
constexpr unsigned int wantedChannels = 2;
// Recorded before the first reading: the streams' start and the loop's own start-up pass, and
// the probe has been coming back for longer than any loop short of half a second delays it.
constexpr double settleSeconds = 0.6;
// Without a frame from the input for this long, the device has stalled.
constexpr int stallMilliseconds = 2000;

// With 2 decimals the threshold is 0.005, so -0.004 prints as 0.00 and -0.006 as -0.01.
std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(decimals);
    // A figure that rounds to nothing is no negative zero.
    text << (std::fabs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value);
    return text.str();
}

// For example, 480 frames at 48000 Hz are 10 ms.
double Milliseconds(double frames, unsigned int rate) { return 1000 * frames / rate; }

std::string ChannelName(std::size_t index, std::size_t count) {
    if (count == 2) return index == 0 ? "left" : "right";
    return "channel " + std::to_string(index + 1);
}

// Where the output stood against the input (played frame minus recorded frame at the same
// moment), and what the two streams held, whenever their positions were read.
struct Alignment {
    // Frames read from the capture by then: the key by which MedianOver picks the entries
    // belonging to one reading.
    std::size_t recorded;
    double offset;
    double buffered;
};

// One period of the probe on every channel, interleaved: the probe repeats exactly, so what is
// played is this table over and over.
std::vector<float> ProbeTable(const MultiSine& probe, unsigned int channels) {
    std::vector<float> table;
    table.reserve(static_cast<std::size_t>(probe.Period()) * channels);
    for (int frame = 0; frame < probe.Period(); ++frame)
        table.insert(table.end(), channels, static_cast<float>(probe.At(frame)));
    return table;
}

// The median of `field` over the frames [first, first + frames), of those read there; of all
// of them when none were.
double MedianOver(const std::vector<Alignment>& alignments, double Alignment::*field, std::size_t first,
                  std::size_t frames) {
    // Both ends are accepted, so an entry noted just as the period's last frame was read still
    // counts. The median keeps a few badly timed position reports from shifting the result.
    std::vector<double> values;
    for (const Alignment& alignment : alignments)
        if (alignment.recorded >= first && alignment.recorded <= first + frames) values.push_back(alignment.*field);
    // One large read can step over a whole period and leave no entry inside it.
    if (values.empty())
        for (const Alignment& alignment : alignments) values.push_back(alignment.*field);
    return loopdelay::SpreadOf(values).median;
}

}  // namespace

LoopLatency LoopLatency::Measure(const std::string& device) {
    // Playback is opened first because the rate it settles on is then demanded of the capture: the
    // phase analysis needs both streams to count frames alike.
    LatencyPcm playback(device, SND_PCM_STREAM_PLAYBACK, wantedRate, false, wantedChannels);
    LatencyPcm capture(device, SND_PCM_STREAM_CAPTURE, playback.Rate(), true, wantedChannels);
    const MultiSine probe(static_cast<int>(playback.Rate()));
    const std::vector<float> table = ProbeTable(probe, playback.Channels());
    const auto period = static_cast<std::size_t>(probe.Period());
    // At 48000 Hz this is 28800 frames, after which the readings follow one another without gaps.
    const auto settle = static_cast<std::size_t>(settleSeconds * playback.Rate());
    const std::size_t total = settle + readings * period;
    const unsigned int recorded = capture.Channels();
    std::vector<float> samples;
    // Read is never asked for more than `total` frames altogether, so appending does not
    // reallocate while the streams are running.
    samples.reserve(total * recorded);
    std::vector<Alignment> alignments;
    std::size_t written = 0, got = 0;
    // Tops up the output until it has no room. `written` counts the frames accepted so far, and so
    // gives both the place in the table and the stream position used for the alignment.
    auto fill = [&] {
        for (std::size_t room = playback.Available(); room > 0;) {
            const std::size_t at = written % period;
            // A write stops at the table's end: with 100 frames left there and room for 960, it
            // moves 100, then 860 from the start.
            const std::size_t moved =
                playback.Write(table.data() + at * playback.Channels(), std::min(room, period - at));
            // Zero means the stream had to be recovered; the next pass of the main loop tries
            // again.
            if (moved == 0) return;
            written += moved;
            room -= moved;
        }
    };
    // Queues the probe before recording starts, so the output has frames to play while the loop
    // waits for its first input.
    fill();
    capture.Start();
    int stalled = 0;
    while (got < total) {
        if (!capture.Wait(stallMilliseconds / 4) && ++stalled == 4)
            throw std::runtime_error("ALSA device " + device + " recorded nothing for 2 s");
        got += capture.Read(total - got, samples);
        fill();
        // The delays are asked for after the read and the fill, so that they match the updated
        // `got` and `written`. With 10000 written and 3840 still queued, frame 6160 is leaving;
        // with 5000 read and 100 waiting, frame 5100 is arriving. The offset is then 1060 and the
        // streams hold 3940 frames together. A pass in which either stream cannot tell its delay
        // adds no entry.
        long played = 0, heard = 0;
        if (playback.Delay(played) && capture.Delay(heard))
            alignments.push_back({got, static_cast<double>(written) - played - static_cast<double>(got + heard),
                                  static_cast<double>(played + heard)});
    }
    if (alignments.empty())
        throw std::runtime_error("ALSA device " + device + " does not tell its delays, which the latency is read from");
    std::vector<std::vector<loopdelay::Reading>> perChannel(recorded);
    std::vector<double> buffered;
    for (int reading = 0; reading < readings; ++reading) {
        const std::size_t first = settle + static_cast<std::size_t>(reading) * period;
        // Moves the reading's first recorded frame onto the output's count: with an offset of
        // 1060, recorded frame 28800 arrived as frame 29860 was leaving.
        const double playedFrame =
            static_cast<double>(first) + MedianOver(alignments, &Alignment::offset, first, period);
        buffered.push_back(MedianOver(alignments, &Alignment::buffered, first, period));
        // The pointer starts at this channel's sample of the reading's first frame, and Read then
        // steps by `recorded` to stay on the channel.
        for (unsigned int channel = 0; channel < recorded; ++channel)
            perChannel[channel].push_back(
                loopdelay::Read(probe, samples.data() + first * recorded + channel, recorded, playedFrame));
    }
    LoopLatency latency = FromReadings(device, playback.Rate(), probe.Period(), perChannel, buffered);
    // FromReadings knows nothing of the streams and leaves this at 0.
    latency.recoveries = playback.Recoveries() + capture.Recoveries();
    return latency;
}

LoopLatency LoopLatency::FromReadings(const std::string& device, unsigned int rate, int period,
                                      const std::vector<std::vector<loopdelay::Reading>>& perChannel,
                                      const std::vector<double>& buffered) {
    LoopLatency latency;
    latency.device = device;
    latency.rate = rate;
    latency.period = period;
    for (const std::vector<loopdelay::Reading>& readingsOfChannel : perChannel) {
        Channel channel;
        channel.readings = readingsOfChannel;
        std::vector<double> frames;
        std::size_t inverted = 0;
        for (std::size_t index = 0; index < readingsOfChannel.size(); ++index) {
            const loopdelay::Reading& reading = readingsOfChannel[index];
            // Stored for unheard readings too, so that `roundTrips` keeps the same indexes as
            // `readings`, which Json relies on. A reading without a `buffered` entry counts as 0
            // held frames.
            channel.roundTrips.push_back(reading.frames + (index < buffered.size() ? buffered[index] : 0));
            if (!reading.heard) continue;
            frames.push_back(reading.frames);
            inverted += reading.inverted ? 1 : 0;
        }
        // One missed reading, or having none at all, makes the whole channel unheard.
        channel.heard = !readingsOfChannel.empty() && frames.size() == readingsOfChannel.size();
        // A strict majority is needed: 3 of 5 gives 6 > 5 and counts as inverted, while 2 of 4
        // gives 4 > 4 and does not.
        channel.inverted = channel.heard && inverted * 2 > frames.size();
        channel.loopSpread = loopdelay::SpreadOf(frames);
        // An unheard channel gets an empty list, hence zeros, because its round trips include
        // meaningless ones. `loopSpread` above is built from the heard readings alone.
        channel.spread = loopdelay::SpreadOf(channel.heard ? channel.roundTrips : std::vector<double>());
        latency.channels.push_back(channel);
    }
    return latency;
}

bool LoopLatency::Heard() const {
    // all_of is true for an empty list, so a result without channels has to be ruled out first.
    return !channels.empty() && std::all_of(channels.begin(), channels.end(), [](const Channel& c) { return c.heard; });
}

std::string LoopLatency::Text() const {
    std::string text = "round-trip latency through ALSA device \"" + device + "\" at " + std::to_string(rate) +
                       " Hz, " + std::to_string(readings) + " readings of " + std::to_string(period) +
                       " frames by the phase of " + std::to_string(MultiSine::sines) + " sines:\n";
    for (std::size_t index = 0; index < channels.size(); ++index) {
        const Channel& channel = channels[index];
        text += "  " + ChannelName(index, channels.size()) + ": ";
        if (!channel.heard) {
            const auto heard = std::count_if(channel.readings.begin(), channel.readings.end(),
                                             [](const loopdelay::Reading& r) { return r.heard; });
            text += "no signal (the probe came back in " + std::to_string(heard) + " of " +
                    std::to_string(channel.readings.size()) + " readings)\n";
            continue;
        }
        const loopdelay::Spread& spread = channel.spread;
        const double loop = channel.loopSpread.median;
        text += Fixed(spread.median, 2) + " frames, " + Fixed(Milliseconds(spread.median, rate), 3) + " ms";
        if (channel.inverted) text += ", inverted (the loop reverses the polarity)";
        // The buffers' share is the difference of the two medians, so the printed parts add up to
        // the round trip; it need not equal the median of the held frames.
        text += "\n    the loop from output to input " + Fixed(loop, 2) + " frames (" +
                Fixed(Milliseconds(loop, rate), 3) + " ms), the streams' buffers " + Fixed(spread.median - loop, 2) +
                " frames\n    readings:";
        // Unheard channels were skipped above, so each value listed comes from a heard reading.
        for (double roundTrip : channel.roundTrips) text += " " + Fixed(roundTrip, 2);
        text += " frames; spread " + Fixed(spread.range, 2) + " frames (" + Fixed(Milliseconds(spread.range, rate), 3) +
                " ms)\n";
    }
    if (recoveries > 0) text += "  (the streams ran late " + std::to_string(recoveries) + " times and started again)\n";
    return text;
}

std::string LoopLatency::Json() const {
    std::string json = "{\"device\": " + JsonString(device) + ", \"rateHz\": " + std::to_string(rate) +
                       ", \"method\": \"phase of " + std::to_string(MultiSine::sines) + " sines\"" +
                       ", \"readingFrames\": " + std::to_string(period) +
                       ", \"result\": " + (Heard() ? "\"measured\"" : "\"no signal\"") +
                       ", \"recoveries\": " + std::to_string(recoveries) + ", \"channelResults\": [";
    for (std::size_t index = 0; index < channels.size(); ++index) {
        const Channel& channel = channels[index];
        // An unheard channel keeps its keys but gives null, so a program cannot mistake the zeros
        // stored there for a latency.
        const auto figure = [&](double value, int decimals) { return channel.heard ? Fixed(value, decimals) : "null"; };
        // Writes one figure under two keys, with a leading comma, so it has to follow another
        // field. At 48000 Hz, "loop" with 480 frames gives loopFrames 480.000 and loopMilliseconds
        // 10.0000.
        const auto figures = [&](const char* name, double frames) {
            return ", \"" + std::string(name) + "Frames\": " + figure(frames, 3) + ", \"" + name +
                   "Milliseconds\": " + figure(Milliseconds(frames, rate), 4);
        };
        json += std::string(index ? ", " : "") + "{\"channel\": " + JsonString(ChannelName(index, channels.size())) +
                ", \"signal\": " + (channel.heard ? "true" : "false") + figures("roundTrip", channel.spread.median) +
                figures("spread", channel.spread.range) + figures("loop", channel.loopSpread.median) +
                ", \"inverted\": " + (channel.inverted ? "true" : "false") + ", \"readings\": [";
        for (std::size_t r = 0; r < channel.readings.size(); ++r) {
            const loopdelay::Reading& reading = channel.readings[r];
            // Judged by the single reading, so an unheard channel still shows the figures of the
            // readings that did hear the probe.
            const auto heard = [&](double value) { return reading.heard ? Fixed(value, 3) : "null"; };
            // The gain and signal-to-noise ratio are written even for an unheard reading, since
            // they show why it failed. The floor of -300 dB keeps minus infinity, which JSON has
            // no number for, out of the output.
            json += std::string(r ? ", " : "") + "{\"signal\": " + (reading.heard ? "true" : "false") +
                    ", \"roundTripFrames\": " + heard(channel.roundTrips[r]) +
                    ", \"loopFrames\": " + heard(reading.frames) +
                    ", \"inverted\": " + (reading.heard && reading.inverted ? "true" : "false") +
                    ", \"gainDb\": " + Fixed(std::max(reading.gainDb, -300.0), 2) +
                    ", \"snrDb\": " + Fixed(std::max(reading.signalToNoiseDb, -300.0), 2) + "}";
        }
        json += "]}";
    }
    return json + "]}\n";
}
