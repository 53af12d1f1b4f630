#include "audio/hardware/alsa/AlsaLatencyHold.h"

#include <atomic>
#include <functional>

#include "audio/hardware/alsa/AlsaCards.h"
#include "audio/hardware/alsa/AlsaPcm.h"
#include "audio/hardware/alsa/AlsaWatchdog.h"
#include "common/Debug.h"
#include "common/VokError.h"

namespace {

// The card name alsa-lib's pulse plugin gives the server's control.
constexpr char pulseAudioCard[] = "PulseAudio";
// The rate the server mixes at; the stream's own rate is the device's choice near it.
constexpr unsigned int heldRate = 48000;
constexpr int heldChannels = 2;

}  // namespace

AlsaLatencyHold::AlsaLatencyHold(const AlsaDevice& device) : device(device) {}

// A held stream is closed by whoever lets it go last: here, or a watchdog thread that returns late.
AlsaLatencyHold::~AlsaLatencyHold() = default;

bool AlsaLatencyHold::Wanted() {
    if (!wanted) {
        AlsaCardIdentity card;
        wanted = device.named && !device.onKernelCard && DescribeAlsaControl(device.control, card) &&
                 card.name == pulseAudioCard;
        if (*wanted)
            dbgprintf("[alsa] %s is a PulseAudio server's: a recording stream is held open through each run\n",
                      device.pcm.c_str());
    }
    return *wanted;
}

void AlsaLatencyHold::BeginRun() {
    std::lock_guard<std::mutex> lock(mutex);
    if (runs++ > 0 || !Wanted()) return;
    // The open, the set-up (which waits for the server to make the stream) and the start all wait
    // for the server: bounded as every such call.
    const AlsaDevice opened = device;
    try {
        held = AlsaWatchdog::Do<std::shared_ptr<AlsaPcm>>(device.pcm, [opened] {
            auto pcm = std::make_shared<AlsaPcm>(opened, SND_PCM_STREAM_CAPTURE);
            pcm->Configure(SND_PCM_FORMAT_S16_LE, heldChannels, heldRate);
            const int started = snd_pcm_start(pcm->Get());
            if (started < 0) throw VokError("Cannot start the held recording", pcm->Name(), snd_strerror(started));
            return pcm;
        });
    } catch (const VokError& error) {
        // The run goes on without it, only slower through this server; its own opens say what is wrong.
        dbgprintf("[alsa] %s: no recording stream held: %s %s %s\n", device.pcm.c_str(), error.what(),
                  error.GetText2().c_str(), error.GetText3().c_str());
    }
}

void AlsaLatencyHold::EndRun() {
    // The close drops the stream, and alsa-lib's pulse plugin waits for the server to answer
    // that: 30 s from a server that was stopped. So it is bounded as the open; whichever of the
    // helper and this thread takes the stream first decides who lets it go.
    struct Closing {
        std::shared_ptr<AlsaPcm> pcm;
        std::atomic<bool> taken{false};
    };
    auto closing = std::make_shared<Closing>();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (runs == 0 || --runs > 0) return;
        closing->pcm.swap(held);
    }
    if (!closing->pcm) return;
    try {
        AlsaWatchdog::Do<int>(device.pcm, [closing] {
            if (!closing->taken.exchange(true)) closing->pcm.reset();
            return 0;
        });
    } catch (const VokError& error) {
        if (closing->taken.exchange(true)) return;  // the helper closes it when the server answers
        // Refused at once, while an earlier call waits for the same server: closing it here would
        // wait as long, so the stream is let go unclosed; the process's end reclaims it.
        dbgprintf("[alsa] %s: the held recording stream is left open: %s\n", device.pcm.c_str(), error.what());
        new std::shared_ptr<AlsaPcm>(std::move(closing->pcm));
    }
}
