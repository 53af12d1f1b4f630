#include "audio/hardware/alsa/AlsaPcm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "audio/hardware/alsa/AlsaDeviceHolders.h"
#include "audio/hardware/alsa/AlsaDiagnostics.h"
#include "audio/hardware/alsa/AlsaLibrary.h"
#include "audio/hardware/alsa/AlsaRateChoice.h"
#include "audio/hardware/alsa/AlsaWatchdog.h"
#include "common/Debug.h"
#include "common/StringUtils.h"
#include "common/VokError.h"

namespace {

// alsa-lib's rate converter is the linear one unless a plugin package replaces it; the
// recorder and player convert with their own instead. Never wait in open (see the class).
constexpr int openMode = SND_PCM_NO_AUTO_RESAMPLE | SND_PCM_NONBLOCK;

// A cancel is noticed within a period, and the tone is heard soon after the player starts;
// a stop drops at most the buffer.
constexpr unsigned int wantedPeriodMicroseconds = 20000;
constexpr unsigned int wantedBufferMicroseconds = 100000;

// A device that gives or takes nothing for this long, and for a few of its buffers more, has
// stopped (a sound server that was ended, a card that was pulled): far longer than a period of
// a card, and a device that was granted a long buffer may take that long between transfers.
constexpr int transferFloorMilliseconds = 2000;
constexpr int buffersOfSlack = 4;
// A stream before the device first gave frames (a recording) or took them beyond the buffer's
// first fill (a playback): a sound server moves a new stream's first frames when its sink next
// renders, which PulseAudio does as far ahead as the sink's latency; with nothing asking for
// less that is 2 s, its longest.
constexpr int firstFramesAllowanceMilliseconds = 2000;

// The longest one wait for the device lasts before the transfer looks again whether to stop:
// the wait as a whole stays bounded by the deadline, and a cancel is seen within this.
constexpr int waitSliceMilliseconds = 50;

const char* StreamWord(snd_pcm_stream_t stream) { return stream == SND_PCM_STREAM_CAPTURE ? "recording" : "playback"; }

std::string BusyReason(const AlsaDevice& device, snd_pcm_stream_t stream, int error) {
    std::string reason = snd_strerror(error);
    if (error != -EBUSY) return reason;
    std::string holders = PcmDeviceHolders(device.cardIndex, stream == SND_PCM_STREAM_CAPTURE);
    if (!holders.empty()) reason += "; held by " + holders;
    return reason + "; end that program, or name the sound server's device (\"default\") as the sound device";
}

std::string ConverterMissing(unsigned int soundRate) {
    std::string why;
    AlsaLibrary::ConverterAvailable(&why);
    return strprintf("the device does not run at %u Hz and libsoxr, which converts, cannot be opened: %s", soundRate,
                     why.c_str());
}

}  // namespace

AlsaPcm::AlsaPcm(const AlsaDevice& device, snd_pcm_stream_t stream) : name(device.pcm), stream(stream) {
    RouteAlsaMessagesToDebug();
    int error = 0;
    Open(name, stream, error);
    if (error == -EBUSY && !device.sharedPcm.empty()) {
        dbgprintf("[alsa] %s is busy for %s, trying \"%s\"\n", name.c_str(), StreamWord(stream),
                  device.sharedPcm.c_str());
        const std::string busyReason = BusyReason(device, stream, error);
        name = device.sharedPcm;
        Open(name, stream, error);
        if (error < 0)
            throw VokError(strprintf("Cannot open the sound card for %s", StreamWord(stream)), device.pcm,
                           busyReason + "; \"" + name + "\": " + snd_strerror(error));
    }
    if (error < 0)
        throw VokError(strprintf("Cannot open the sound card for %s", StreamWord(stream)), name,
                       BusyReason(device, stream, error));
}

void AlsaPcm::Open(const std::string& pcmName, snd_pcm_stream_t stream, int& error) {
    auto open = [pcmName, stream](snd_pcm_t** got) { return snd_pcm_open(got, pcmName.c_str(), stream, openMode); };
    error = AlsaWatchdog::Open(pcmName, pcm, open, snd_pcm_close);
}

// A close drops the stream first, and alsa-lib's pulse plugin waits for the server to answer the
// drop: 30 s from a server that was stopped. So it is bounded as the open; a close that is refused
// at once, while an earlier call waits for the same server, leaves the stream to the process's end.
AlsaPcm::~AlsaPcm() {
    if (!pcm) return;
    snd_pcm_t* closing = pcm;
    try {
        AlsaWatchdog::Do<int>(name, [closing] { return snd_pcm_close(closing); });
    } catch (...) {
        dbgprintf("[alsa] %s: the stream is not closed: the sound server does not answer\n", name.c_str());
    }
}

unsigned int AlsaPcm::ChooseRate(snd_pcm_hw_params_t* params, unsigned int soundRate) {
    auto offered = [&](unsigned int rate) { return snd_pcm_hw_params_test_rate(pcm, params, rate, 0) == 0; };
    unsigned int rate = ChooseDeviceRate(offered, soundRate, true);
    if (rate != 0 && rate != soundRate && !AlsaLibrary::ConverterAvailable()) {
        dbgprintf("[alsa] %s: %s\n", name.c_str(), ConverterMissing(soundRate).c_str());
        rate = ChooseDeviceRate(offered, soundRate, false);
        if (rate == 0) throw VokError("Sound conversion not available", name, ConverterMissing(soundRate));
    }
    if (rate == 0)
        throw VokError("Sound card format not supported", name,
                       strprintf("no rate of at least %u Hz", lowestDeviceRate));
    return rate;
}

namespace {

// Applies one choice to `params`, or leaves them as they were when the device refuses it: a
// refused `_near` can leave alsa-lib's parameters empty, and nothing set after it would then
// be accepted.
template <class Choice>
bool TryChoice(snd_pcm_hw_params_t* params, const Choice& choice) {
    snd_pcm_hw_params_t* saved = nullptr;
    snd_pcm_hw_params_alloca(&saved);
    snd_pcm_hw_params_copy(saved, params);
    if (choice() >= 0) return true;
    snd_pcm_hw_params_copy(params, saved);
    return false;
}

}  // namespace

// A device that runs at one period (a JACK server at 1024 or 2048 frames) takes only buffers of
// whole periods, which 100 ms seldom is: then its period nearest the wanted one is taken and
// as many of them as make about 100 ms, or the nearest buffer size, or the device's own choice.
void AlsaPcm::ChooseSizes(snd_pcm_hw_params_t* params) {
    unsigned int buffer = wantedBufferMicroseconds, period = wantedPeriodMicroseconds;
    const bool bufferTaken =
        TryChoice(params, [&] { return snd_pcm_hw_params_set_buffer_time_near(pcm, params, &buffer, nullptr); });
    const bool periodTaken =
        TryChoice(params, [&] { return snd_pcm_hw_params_set_period_time_near(pcm, params, &period, nullptr); });
    if (bufferTaken) return;
    unsigned int periods = periodTaken && period > 0 ? (wantedBufferMicroseconds + period / 2) / period : 0;
    periods = std::max(periods, 2u);
    snd_pcm_uframes_t frames = 0;
    unsigned int rate = 0;
    if (snd_pcm_hw_params_get_rate(params, &rate, nullptr) >= 0)
        frames =
            static_cast<snd_pcm_uframes_t>(static_cast<unsigned long long>(rate) * wantedBufferMicroseconds / 1000000);
    const bool sized =
        TryChoice(params, [&] { return snd_pcm_hw_params_set_periods_near(pcm, params, &periods, nullptr); }) ||
        TryChoice(params, [&] { return snd_pcm_hw_params_set_buffer_size_near(pcm, params, &frames); });
    dbgprintf("[alsa] %s refuses a buffer of %u ms; %s\n", name.c_str(), wantedBufferMicroseconds / 1000,
              sized ? "its own period taken, the buffer whole periods of it" : "the device chooses the sizes");
}

unsigned int AlsaPcm::Configure(snd_pcm_format_t format, int channels, unsigned int soundRate) {
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    int error = snd_pcm_hw_params_any(pcm, params);
    if (error >= 0) error = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (error >= 0) error = snd_pcm_hw_params_set_format(pcm, params, format);
    if (error >= 0) error = snd_pcm_hw_params_set_channels(pcm, params, static_cast<unsigned int>(channels));
    unsigned int rate = soundRate;
    if (error >= 0) rate = ChooseRate(params, soundRate);
    if (error >= 0) error = snd_pcm_hw_params_set_rate(pcm, params, rate, 0);
    if (error >= 0) ChooseSizes(params);
    if (error >= 0) error = snd_pcm_hw_params(pcm, params);
    if (error < 0)
        throw VokError(
            "Sound card format not supported",
            strprintf("%s: %s, %d channel(s), %u Hz", name.c_str(), snd_pcm_format_name(format), channels, rate),
            snd_strerror(error));
    snd_pcm_hw_params_get_period_size(params, &periodFrames, nullptr);
    snd_pcm_hw_params_get_buffer_size(params, &bufferFrames);
    const long long bufferMilliseconds = rate > 0 ? static_cast<long long>(bufferFrames) * 1000 / rate : 0;
    stallMilliseconds = static_cast<int>(
        std::min<long long>(transferFloorMilliseconds + buffersOfSlack * bufferMilliseconds, maximumStallMilliseconds));
    return rate;
}

namespace {

using Clock = std::chrono::steady_clock;

// A stream that says it is ready and then takes or gives nothing is asked again after this: a
// plugin whose readiness and transfer disagree must not turn the wait into a busy loop.
constexpr auto readyButIdlePause = std::chrono::milliseconds(1);

// Since the last frames went through: a stream that moves no frames this long has stopped,
// however its calls answer (a server gone may report ready, or recover, for ever).
class TransferDeadline {
public:
    explicit TransferDeadline(int milliseconds) : bound(milliseconds) {}
    void Progressed() { last = Clock::now(); }
    // The bound from now on, once the first frames have come.
    void Shorten(int milliseconds) { bound = std::chrono::milliseconds(milliseconds); }
    bool Passed() const { return Clock::now() - last > bound; }
    // What a wait may take of the time left; at least a millisecond, so it never polls.
    int WaitMilliseconds() const {
        const auto left = bound - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last);
        return std::max(1, static_cast<int>(left.count()) + 1);
    }

private:
    std::chrono::milliseconds bound;
    Clock::time_point last = Clock::now();
};

// Recovery from an under- or overrun (EPIPE): the first at once, so a healthy stream loses as
// little as it can; the next ones, before any frame moved again, spaced and capped. A server
// that is gone can answer each prepare with success, allocating as it does, and the next
// transfer with the same error: asked again at once, the host grew by hundreds of megabytes a
// second on a core of its own.
constexpr auto recoverySpacing = std::chrono::milliseconds(30);
constexpr int recoveriesWithoutProgress = 5;

class StreamRecovery {
public:
    void Progressed() { attempts = 0; }
    // True when the stream may be used again after `error`. Every error but EPIPE gives it up
    // at once: ENODEV, EBADFD, ENOTCONN and their kind (the device or its server is gone) do not
    // heal, and a suspended stream (ESTRPIPE) would have alsa-lib wait for a resume without
    // bound. So does an EPIPE whose recovery fails, or one past the cap.
    bool Recover(snd_pcm_t* pcm, const std::string& name, int error) {
        if (error != -EPIPE) return false;
        if (attempts >= recoveriesWithoutProgress) {
            dbgprintf("[alsa] %s: %s after %d recoveries with no frame moved, given up\n", name.c_str(),
                      snd_strerror(error), attempts);
            return false;
        }
        if (attempts > 0) std::this_thread::sleep_for(recoverySpacing);
        ++attempts;
        const int recovered = snd_pcm_recover(pcm, error, 1);
        if (recovered < 0)
            dbgprintf("[alsa] %s: %s, and its recovery failed: %s\n", name.c_str(), snd_strerror(error),
                      snd_strerror(recovered));
        return recovered >= 0;
    }

private:
    int attempts = 0;
};

}  // namespace

// Moves `frames` through `transfer` (snd_pcm_writei or snd_pcm_readi on this stream). A stream
// that cannot move a period now answers EAGAIN (it is opened non-blocking): the loop then sleeps
// in snd_pcm_wait until the device has room or frames, bounded by the deadline, and never asks
// again at once. Under- and overruns are recovered (StreamRecovery); any other error, or a
// recovery given up, ends the transfer at once. `stop` is asked before each try, so a wait of
// the deadline's length is cut into slices. Returns 0 when all went through, else alsa-lib's
// error, timedOut when the stream moved nothing for the deadline, or stopped when `stop` said
// so; `frames` is then what is left.
template <class Byte, class Transfer>
int AlsaPcm::TransferAll(Byte* at, snd_pcm_uframes_t& frames, int bytesPerFrame, const Transfer& transfer,
                         const StopCheck& stop) {
    TransferDeadline deadline(StallMilliseconds(AwaitingFirstFrames()));
    StreamRecovery recovery;
    bool saidReady = false;
    while (frames > 0) {
        if (stop && stop()) return stopped;
        if (deadline.Passed()) return timedOut;
        snd_pcm_sframes_t moved = transfer(at, frames);
        if (moved == -EINTR) continue;
        if (moved == -EAGAIN || moved == 0) {
            if (saidReady) std::this_thread::sleep_for(readyButIdlePause);
            const int ready = snd_pcm_wait(pcm, std::min(deadline.WaitMilliseconds(), waitSliceMilliseconds));
            saidReady = ready > 0;
            if (ready >= 0 || ready == -EINTR) continue;
            moved = ready;
        }
        saidReady = false;
        if (moved < 0 && recovery.Recover(pcm, name, static_cast<int>(moved))) continue;
        if (moved < 0) return static_cast<int>(moved);
        const bool awaited = AwaitingFirstFrames();
        movedFrames += static_cast<snd_pcm_uframes_t>(moved);
        if (awaited && !AwaitingFirstFrames()) deadline.Shorten(stallMilliseconds);
        deadline.Progressed();
        recovery.Progressed();
        at += moved * bytesPerFrame;
        frames -= static_cast<snd_pcm_uframes_t>(moved);
    }
    return 0;
}

bool AlsaPcm::Write(const void* data, snd_pcm_uframes_t frames, int bytesPerFrame, std::string& failure,
                    const StopCheck& stop) {
    int error = TransferAll(
        static_cast<const char*>(data), frames, bytesPerFrame,
        [this](const char* at, snd_pcm_uframes_t count) { return snd_pcm_writei(pcm, at, count); }, stop);
    if (error == timedOut)
        failure = strprintf("%s took no sound for %d ms", name.c_str(), StallMilliseconds(AwaitingFirstFrames()));
    else if (error < 0)
        failure = name + ": " + snd_strerror(error);
    return error == 0 || error == stopped;
}

bool AlsaPcm::Read(void* data, snd_pcm_uframes_t frames, int bytesPerFrame, const StopCheck& stop) {
    const snd_pcm_uframes_t asked = frames;
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) {
        snd_pcm_start(pcm);
        started = Clock::now();
    }
    const bool first = AwaitingFirstFrames();
    int error = TransferAll(
        static_cast<char*>(data), frames, bytesPerFrame,
        [this](char* at, snd_pcm_uframes_t count) { return snd_pcm_readi(pcm, at, count); }, stop);
    if (first && !AwaitingFirstFrames())
        firstFramesMilliseconds =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    if (error == stopped) return false;
    if (error == timedOut)
        throw VokError("Recording failed", name,
                       strprintf("the device delivered nothing for %d ms (%lu of %lu frames read)",
                                 StallMilliseconds(AwaitingFirstFrames()), asked - frames, asked));
    if (error < 0)
        throw VokError("Recording failed", name,
                       strprintf("%s (%lu of %lu frames read)", snd_strerror(error), asked - frames, asked));
    return true;
}

bool AlsaPcm::AwaitingFirstFrames() const {
    return movedFrames <= (stream == SND_PCM_STREAM_PLAYBACK ? bufferFrames : 0);
}

int AlsaPcm::StallMilliseconds(bool beforeFirstFrames) const {
    return stallMilliseconds + (beforeFirstFrames ? firstFramesAllowanceMilliseconds : 0);
}

snd_pcm_uframes_t AlsaPcm::Queued() const {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay < 0) return 0;
    return static_cast<snd_pcm_uframes_t>(delay);
}

void AlsaPcm::Drop() { snd_pcm_drop(pcm); }
