// The bench's ALSA PCM: an external I/O plugin ("type rodabench" in the bench's configuration)
// that plays into and records from the bench's PCM endpoint. Unless the endpoint keeps time,
// whatever is written is taken at once and a recording is always ready, so a bench recording
// of seconds takes milliseconds. A stream that keeps time moves its pointer by the wall clock
// (CLOCK_MONOTONIC from its start) and its poll descriptor (a timer) is ready only when a
// period can be written or read, as a sound card's interrupt would make it; an underrun or
// overrun only holds the pointer back (no xrun). Built with -DPIC, as alsa-lib's plugin
// headers require.
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "simulator/alsa/plugin/AlsaPcmBridge.h"

namespace {

using Clock = std::chrono::steady_clock;

// A drain waits for the frames written to sound, and this much more at most: the margin for
// a reader of a paced stream that is slow to be scheduled.
constexpr std::chrono::seconds drainMargin(1);

struct BenchPcm {
    snd_pcm_ioplug_t io;
    std::string card;
    int device = 0;
    bool keepsTime = false;
    // Unpaced: an eventfd that is always ready. Paced: a CLOCK_MONOTONIC timer armed for the
    // moment the next period is due.
    int wakeup = -1;
    bool running = false;
    Clock::time_point started;
    // What a paced playback was given before its start, handed over when it starts.
    std::vector<std::int16_t> pending;
};

BenchPcm* Of(snd_pcm_ioplug_t* io) { return static_cast<BenchPcm*>(io->private_data); }

bool IsCapture(snd_pcm_ioplug_t* io) { return io->stream == SND_PCM_STREAM_CAPTURE; }

AlsaPcmStreamSetup SetupOf(const BenchPcm* pcm) {
    const snd_pcm_ioplug_t& io = pcm->io;
    AlsaPcmStreamSetup setup;
    setup.card = pcm->card;
    setup.device = pcm->device;
    setup.channels = static_cast<int>(io.channels);
    setup.rate = static_cast<int>(io.rate);
    setup.eightBit = io.format == SND_PCM_FORMAT_U8;
    setup.bufferFrames = io.buffer_size;
    setup.periodFrames = io.period_size;
    setup.started = pcm->started;
    return setup;
}

// How long `frames` frames last at `rate`.
Clock::duration TimeOf(snd_pcm_uframes_t frames, unsigned int rate) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(static_cast<long long>(frames) * 1000000000LL / rate));
}

// Frames the stream's clock has run through since its start; 0 before it starts.
snd_pcm_uframes_t ClockFrames(const BenchPcm* pcm) {
    if (!pcm->running || pcm->io.rate == 0 || Clock::now() < pcm->started) return 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - pcm->started);
    return static_cast<snd_pcm_uframes_t>(elapsed.count() / 1000 * pcm->io.rate / 1000000);
}

// Unpaced, playback has taken everything written and a recording always has a buffer full
// waiting; paced, both follow the clock, held back where the writer or reader is.
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    const BenchPcm* pcm = Of(io);
    const snd_pcm_uframes_t limit = IsCapture(io) ? io->appl_ptr + io->buffer_size : io->appl_ptr;
    if (!pcm->keepsTime) return static_cast<snd_pcm_sframes_t>(limit);
    return static_cast<snd_pcm_sframes_t>(std::min(limit, ClockFrames(pcm)));
}

// A playback that ends has sounded what its pointer passed, read before the clock stops.
void End(BenchPcm* pcm) {
    pcm->pending.clear();
    if (!pcm->running) return;
    const auto sounded = static_cast<std::uint64_t>(Pointer(&pcm->io));
    pcm->running = false;
    AlsaPcmEndpoint* endpoint = CurrentAlsaPcmEndpoint();
    if (!endpoint) return;
    if (IsCapture(&pcm->io))
        endpoint->CaptureEnded(pcm->io.appl_ptr);
    else
        endpoint->PlaybackEnded(sounded);
}

// Frames the reader may read or the writer may write now.
snd_pcm_uframes_t Available(snd_pcm_ioplug_t* io) {
    const auto hw = static_cast<snd_pcm_uframes_t>(Pointer(io));
    if (IsCapture(io)) return hw - io->appl_ptr;
    return io->buffer_size - (io->appl_ptr - hw);
}

// Sets the paced stream's timer: ready at once when a period is there, else when the clock
// reaches it; disarmed while a stream that has not started cannot get one.
void Arm(BenchPcm* pcm) {
    if (!pcm->keepsTime) return;
    snd_pcm_ioplug_t* io = &pcm->io;
    itimerspec when{};
    const snd_pcm_uframes_t available = Available(io);
    if (available >= io->period_size) {
        when.it_value.tv_nsec = 1;
        ::timerfd_settime(pcm->wakeup, 0, &when, nullptr);
        return;
    }
    if (!pcm->running) {
        ::timerfd_settime(pcm->wakeup, 0, &when, nullptr);
        return;
    }
    const snd_pcm_uframes_t dueFrame = ClockFrames(pcm) + (io->period_size - available);
    const Clock::time_point due = pcm->started + TimeOf(dueFrame, io->rate);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    when.it_value.tv_sec = static_cast<time_t>(sinceEpoch / 1000000000LL);
    when.it_value.tv_nsec = static_cast<long>(sinceEpoch % 1000000000LL);
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    ::timerfd_settime(pcm->wakeup, TFD_TIMER_ABSTIME, &when, nullptr);
}

int Start(snd_pcm_ioplug_t* io) {
    BenchPcm* pcm = Of(io);
    AlsaPcmEndpoint* endpoint = CurrentAlsaPcmEndpoint();
    if (!endpoint) return -ENODEV;
    if (pcm->running) return 0;
    pcm->running = true;
    pcm->started = Clock::now();
    if (IsCapture(io) && pcm->keepsTime) pcm->started += endpoint->CaptureStartDelay();
    if (IsCapture(io)) {
        endpoint->CaptureStarted(SetupOf(pcm));
    } else {
        endpoint->PlaybackStarted(SetupOf(pcm));
        if (!pcm->pending.empty()) endpoint->Played(pcm->pending.data(), pcm->pending.size() / io->channels);
        pcm->pending.clear();
    }
    Arm(pcm);
    return 0;
}

int Stop(snd_pcm_ioplug_t* io) {
    End(Of(io));
    return 0;
}

// A prepare of a running stream stops it first, as the kernel's does.
int Prepare(snd_pcm_ioplug_t* io) {
    BenchPcm* pcm = Of(io);
    End(pcm);
    Arm(pcm);
    return 0;
}

char* FrameAddress(const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset) {
    return static_cast<char*>(areas->addr) + (areas->first + areas->step * offset) / 8;
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t size) {
    BenchPcm* pcm = Of(io);
    AlsaPcmEndpoint* endpoint = CurrentAlsaPcmEndpoint();
    if (!endpoint) return -ENODEV;
    if (!pcm->running && !pcm->keepsTime) Start(io);
    char* frames = FrameAddress(areas, offset);
    // alsa-lib asks a mapped capture buffer to be filled whenever it looks at it, so the
    // frames' place in the stream is the reader's position, not a count of calls.
    const auto* samples = reinterpret_cast<const std::int16_t*>(frames);
    if (IsCapture(io))
        endpoint->Capture(frames, size, io->appl_ptr);
    else if (!pcm->running)
        pcm->pending.insert(pcm->pending.end(), samples, samples + size * io->channels);
    else
        endpoint->Played(samples, size);
    return static_cast<snd_pcm_sframes_t>(size);
}

// Paced, the written frames sound out before the drain returns (in a non-blocking stream
// too, where the kernel would answer EAGAIN until they have).
int Drain(snd_pcm_ioplug_t* io) {
    BenchPcm* pcm = Of(io);
    if (pcm->keepsTime && !IsCapture(io) && io->rate > 0) {
        if (!pcm->running) Start(io);
        const Clock::time_point lastSounds = pcm->started + TimeOf(io->appl_ptr, io->rate);
        const Clock::time_point latest = Clock::now() + TimeOf(io->buffer_size, io->rate) + drainMargin;
        std::this_thread::sleep_until(std::min(lastSounds, latest));
    }
    End(pcm);
    return 0;
}

int PollRevents(snd_pcm_ioplug_t* io, struct pollfd* descriptors, unsigned int count, unsigned short* revents) {
    BenchPcm* pcm = Of(io);
    (void)descriptors;
    (void)count;
    if (pcm->keepsTime) {
        std::uint64_t expirations = 0;
        [[maybe_unused]] ssize_t got = ::read(pcm->wakeup, &expirations, sizeof expirations);
    }
    const bool ready = !pcm->keepsTime || Available(io) >= io->period_size;
    *revents = ready ? static_cast<unsigned short>(IsCapture(io) ? POLLIN : POLLOUT) : 0;
    Arm(pcm);
    return 0;
}

int Close(snd_pcm_ioplug_t* io) {
    BenchPcm* pcm = Of(io);
    End(pcm);
    if (pcm->wakeup >= 0) ::close(pcm->wakeup);
    delete pcm;
    return 0;
}

const snd_pcm_ioplug_callback_t callbacks = [] {
    snd_pcm_ioplug_callback_t table;
    std::memset(&table, 0, sizeof table);
    table.start = Start;
    table.stop = Stop;
    table.pointer = Pointer;
    table.transfer = Transfer;
    table.drain = Drain;
    table.prepare = Prepare;
    table.poll_revents = PollRevents;
    table.close = Close;
    return table;
}();

// A fixed period is `frames` frames of each frame size the card takes (8-bit mono to 16-bit
// stereo): the constraint is in bytes, and the stream's channels and format are not known yet.
// Its buffer must be a whole number of such periods, which 100 ms is not for 1024 or 2048.
int ConstrainPeriod(snd_pcm_ioplug_t* io, std::size_t fixedFrames) {
    if (fixedFrames == 0) return snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 256, 16384);
    const auto frames = static_cast<unsigned int>(fixedFrames);
    const unsigned int bytes[] = {frames, 2 * frames, 4 * frames};
    return snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 3, bytes);
}

int Constrain(BenchPcm* pcm, AlsaPcmEndpoint* endpoint) {
    // Interleaved only; both access kinds, since alsa-lib's plug layer asks for the mapped one.
    static const unsigned int accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED, SND_PCM_ACCESS_MMAP_INTERLEAVED};
    static const unsigned int playbackFormats[] = {SND_PCM_FORMAT_S16_LE};
    static const unsigned int captureFormats[] = {SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_U8};
    std::vector<unsigned int> rates = endpoint->Rates(pcm->card);
    if (rates.empty()) return -EINVAL;
    snd_pcm_ioplug_t* io = &pcm->io;
    int error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 2, accesses);
    if (error >= 0)
        error = IsCapture(io) ? snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 2, captureFormats)
                              : snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, playbackFormats);
    if (error >= 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_RATE, static_cast<unsigned int>(rates.size()),
                                              rates.data());
    if (error >= 0) error = ConstrainPeriod(io, endpoint->FixedPeriodFrames(pcm->card));
    if (error >= 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    return error;
}

// The text of argument `name` ("card", "device"), a number written as text; `fallback` when absent.
std::string Argument(snd_config_t* conf, const char* name, const std::string& fallback) {
    std::string value = fallback;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(entry, &id) < 0 || std::strcmp(id, name) != 0) continue;
        const char* text = nullptr;
        long number = 0;
        if (snd_config_get_string(entry, &text) >= 0)
            value = text;
        else if (snd_config_get_integer(entry, &number) >= 0)
            value = std::to_string(number);
    }
    return value;
}

int Wakeup(bool keepsTime) {
    if (keepsTime) return ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    return ::eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
}

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(rodabench) {
    (void)root;
    AlsaPcmEndpoint* endpoint = CurrentAlsaPcmEndpoint();
    if (!endpoint) return -ENODEV;
    auto* pcm = new BenchPcm();
    pcm->card = Argument(conf, "card", "0");
    pcm->device = std::atoi(Argument(conf, "device", "0").c_str());
    int error =
        endpoint->Open(pcm->card, pcm->device, stream == SND_PCM_STREAM_CAPTURE, (mode & SND_PCM_NONBLOCK) != 0);
    if (error < 0) {
        delete pcm;
        return error;
    }
    pcm->keepsTime = endpoint->KeepsTime();
    pcm->wakeup = Wakeup(pcm->keepsTime);
    pcm->io.version = SND_PCM_IOPLUG_VERSION;
    pcm->io.name = "Bench PCM";
    pcm->io.callback = &callbacks;
    pcm->io.private_data = pcm;
    pcm->io.poll_fd = pcm->wakeup;
    // A timer is only ever readable; PollRevents says which way the stream is ready.
    pcm->io.poll_events = stream == SND_PCM_STREAM_CAPTURE || pcm->keepsTime ? POLLIN : POLLOUT;
    pcm->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA;
    error = snd_pcm_ioplug_create(&pcm->io, name, stream, mode);
    if (error < 0) {
        ::close(pcm->wakeup);
        delete pcm;
        return error;
    }
    error = Constrain(pcm, endpoint);
    if (error < 0) {
        snd_pcm_ioplug_delete(&pcm->io);
        return error;
    }
    *pcmp = pcm->io.pcm;
    return 0;
}

// In a braced block the version mark is a definition; a lone extern "C" would only declare it.
extern "C" {
SND_PCM_PLUGIN_SYMBOL(rodabench);
}
