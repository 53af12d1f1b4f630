#include "audio/hardware/alsa/AlsaPcm.h"

#include <cerrno>

#include "audio/hardware/alsa/AlsaDiagnostics.h"
#include "common/Debug.h"
#include "common/StringUtils.h"
#include "common/VokError.h"

namespace {

// alsa-lib's rate converter is the linear one unless a plugin package replaces it; the
// recorder and player convert with their own instead.
constexpr int openMode = SND_PCM_NO_AUTO_RESAMPLE;
constexpr const char* sharedDevice = "default";

// About 20 ms at 22050 Hz: a cancel is noticed that soon, and the first period is short.
constexpr snd_pcm_uframes_t wantedPeriod = 441;

const char* StreamWord(snd_pcm_stream_t stream) { return stream == SND_PCM_STREAM_CAPTURE ? "recording" : "playback"; }

}  // namespace

AlsaPcm::AlsaPcm(int cardIndex, snd_pcm_stream_t stream) : name(strprintf("plughw:%d,0", cardIndex)) {
    RouteAlsaMessagesToDebug();
    int error = snd_pcm_open(&pcm, name.c_str(), stream, openMode);
    if (error == -EBUSY) {
        dbgprintf("[alsa] %s is busy for %s, trying \"%s\"\n", name.c_str(), StreamWord(stream), sharedDevice);
        name = sharedDevice;
        error = snd_pcm_open(&pcm, name.c_str(), stream, openMode);
    }
    if (error < 0) {
        pcm = nullptr;
        throw VokError(strprintf("Cannot open the sound card for %s", StreamWord(stream)), name, snd_strerror(error));
    }
}

AlsaPcm::~AlsaPcm() {
    if (pcm) snd_pcm_close(pcm);
}

unsigned int AlsaPcm::Configure(snd_pcm_format_t format, int channels, unsigned int rate) {
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    unsigned int granted = rate;
    snd_pcm_uframes_t period = wantedPeriod;
    int error = snd_pcm_hw_params_any(pcm, params);
    if (error >= 0) error = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (error >= 0) error = snd_pcm_hw_params_set_format(pcm, params, format);
    if (error >= 0) error = snd_pcm_hw_params_set_channels(pcm, params, static_cast<unsigned int>(channels));
    if (error >= 0) error = snd_pcm_hw_params_set_rate_near(pcm, params, &granted, nullptr);
    if (error >= 0) snd_pcm_hw_params_set_period_size_near(pcm, params, &period, nullptr);
    if (error >= 0) error = snd_pcm_hw_params(pcm, params);
    if (error < 0)
        throw VokError("Sound card format not supported",
                       strprintf("%s: %s, %d channel(s), %u Hz", name.c_str(), snd_pcm_format_name(format), channels, rate),
                       snd_strerror(error));
    snd_pcm_hw_params_get_period_size(params, &periodFrames, nullptr);
    return granted;
}

bool AlsaPcm::Write(const void* data, snd_pcm_uframes_t frames, int bytesPerFrame) {
    const char* at = static_cast<const char*>(data);
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, at, frames);
        if (written == -EAGAIN || written == -EINTR) continue;
        if (written < 0 && snd_pcm_recover(pcm, static_cast<int>(written), 1) >= 0) continue;
        if (written < 0) return false;
        at += written * bytesPerFrame;
        frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    return true;
}

void AlsaPcm::Read(void* data, snd_pcm_uframes_t frames, int bytesPerFrame) {
    char* at = static_cast<char*>(data);
    while (frames > 0) {
        snd_pcm_sframes_t read = snd_pcm_readi(pcm, at, frames);
        if (read == -EAGAIN || read == -EINTR) continue;
        if (read < 0 && snd_pcm_recover(pcm, static_cast<int>(read), 1) >= 0) continue;
        if (read < 0) throw VokError("Recording failed", name, snd_strerror(static_cast<int>(read)));
        if (read == 0) throw VokError("Recording ended early", name, "");
        at += read * bytesPerFrame;
        frames -= static_cast<snd_pcm_uframes_t>(read);
    }
}
