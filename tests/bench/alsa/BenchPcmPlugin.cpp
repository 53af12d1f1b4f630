// The bench's ALSA PCM: an external I/O plugin ("type rodabench" in the bench's configuration)
// that plays into and records from the bench's PCM endpoint. It keeps no time of its own:
// whatever is written is taken at once and a recording is always ready, so a bench recording
// of seconds takes milliseconds. Built with -DPIC, as alsa-lib's plugin headers require.
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "tests/bench/alsa/AlsaPcmBridge.h"

namespace {

struct BenchPcm {
    snd_pcm_ioplug_t io;
    std::string card;
    int wakeup = -1;  // always ready: the plugin never makes anyone wait
    bool running = false;
    std::vector<std::int16_t> scratch;
};

BenchPcm* Of(snd_pcm_ioplug_t* io) { return static_cast<BenchPcm*>(io->private_data); }

bool IsCapture(snd_pcm_ioplug_t* io) { return io->stream == SND_PCM_STREAM_CAPTURE; }

void End(BenchPcm* pcm) {
    if (!pcm->running) return;
    pcm->running = false;
    AlsaPcmEndpoint* endpoint = CurrentAlsaPcmEndpoint();
    if (!endpoint) return;
    if (IsCapture(&pcm->io))
        endpoint->CaptureEnded(pcm->io.appl_ptr);
    else
        endpoint->PlaybackEnded();
}

int Start(snd_pcm_ioplug_t* io) {
    BenchPcm* pcm = Of(io);
    AlsaPcmEndpoint* endpoint = CurrentAlsaPcmEndpoint();
    if (!endpoint) return -ENODEV;
    if (pcm->running) return 0;
    pcm->running = true;
    if (IsCapture(io))
        endpoint->CaptureStarted(static_cast<int>(io->channels), static_cast<int>(io->rate),
                                 io->format == SND_PCM_FORMAT_U8);
    else
        endpoint->PlaybackStarted(static_cast<int>(io->channels), static_cast<int>(io->rate));
    return 0;
}

int Stop(snd_pcm_ioplug_t* io) {
    End(Of(io));
    return 0;
}

// Playback has taken everything written; a recording always has a buffer full waiting.
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    if (IsCapture(io)) return static_cast<snd_pcm_sframes_t>(io->appl_ptr + io->buffer_size);
    return static_cast<snd_pcm_sframes_t>(io->appl_ptr);
}

char* FrameAddress(const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset) {
    return static_cast<char*>(areas->addr) + (areas->first + areas->step * offset) / 8;
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t size) {
    BenchPcm* pcm = Of(io);
    AlsaPcmEndpoint* endpoint = CurrentAlsaPcmEndpoint();
    if (!endpoint) return -ENODEV;
    if (!pcm->running) Start(io);
    char* frames = FrameAddress(areas, offset);
    // alsa-lib asks a mapped capture buffer to be filled whenever it looks at it, so the
    // frames' place in the stream is the reader's position, not a count of calls.
    if (IsCapture(io))
        endpoint->Capture(frames, size, io->appl_ptr);
    else
        endpoint->Played(reinterpret_cast<const std::int16_t*>(frames), size);
    return static_cast<snd_pcm_sframes_t>(size);
}

int Drain(snd_pcm_ioplug_t* io) {
    End(Of(io));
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
    table.close = Close;
    return table;
}();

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
    if (error >= 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 256, 16384);
    if (error >= 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    return error;
}

std::string CardArgument(snd_config_t* conf) {
    std::string card = "0";
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(entry, &id) < 0 || std::strcmp(id, "card") != 0) continue;
        const char* text = nullptr;
        long number = 0;
        if (snd_config_get_string(entry, &text) >= 0)
            card = text;
        else if (snd_config_get_integer(entry, &number) >= 0)
            card = std::to_string(number);
    }
    return card;
}

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(rodabench) {
    (void)root;
    AlsaPcmEndpoint* endpoint = CurrentAlsaPcmEndpoint();
    if (!endpoint) return -ENODEV;
    auto* pcm = new BenchPcm();
    pcm->card = CardArgument(conf);
    int error = endpoint->Open(pcm->card, stream == SND_PCM_STREAM_CAPTURE);
    if (error < 0) {
        delete pcm;
        return error;
    }
    pcm->wakeup = ::eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
    pcm->io.version = SND_PCM_IOPLUG_VERSION;
    pcm->io.name = "Bench PCM";
    pcm->io.callback = &callbacks;
    pcm->io.private_data = pcm;
    pcm->io.poll_fd = pcm->wakeup;
    pcm->io.poll_events = stream == SND_PCM_STREAM_CAPTURE ? POLLIN : POLLOUT;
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
