#pragma once
#include <alsa/asoundlib.h>

#include <string>

// The alsa-lib functions the latency measurement calls, looked up in libasound.so.2 at run
// time: the host is installed on OSS machines too, where its package only recommends alsa-lib,
// so it must start (and run every other command) without it.
struct AlsaCalls {
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    decltype(&snd_strerror) strerror = nullptr;
    decltype(&snd_pcm_hw_params_malloc) hwParamsMalloc = nullptr;
    decltype(&snd_pcm_hw_params_free) hwParamsFree = nullptr;
    decltype(&snd_pcm_hw_params_any) hwParamsAny = nullptr;
    decltype(&snd_pcm_hw_params_set_access) setAccess = nullptr;
    decltype(&snd_pcm_hw_params_set_format) setFormat = nullptr;
    decltype(&snd_pcm_hw_params_set_channels_near) setChannelsNear = nullptr;
    decltype(&snd_pcm_hw_params_set_rate) setRate = nullptr;
    decltype(&snd_pcm_hw_params_set_rate_near) setRateNear = nullptr;
    decltype(&snd_pcm_hw_params_set_rate_resample) setRateResample = nullptr;
    decltype(&snd_pcm_hw_params_set_period_size_near) setPeriodSizeNear = nullptr;
    decltype(&snd_pcm_hw_params_set_buffer_size_near) setBufferSizeNear = nullptr;
    decltype(&snd_pcm_hw_params_get_buffer_size) getBufferSize = nullptr;
    decltype(&snd_pcm_hw_params) hwParams = nullptr;
    decltype(&snd_pcm_start) start = nullptr;
    decltype(&snd_pcm_drop) drop = nullptr;
    decltype(&snd_pcm_wait) wait = nullptr;
    decltype(&snd_pcm_avail_update) availUpdate = nullptr;
    decltype(&snd_pcm_delay) delay = nullptr;
    decltype(&snd_pcm_readi) readi = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;

    // alsa-lib's functions, the library opened once and kept for the process; throws
    // std::runtime_error with the loader's reason when it cannot be opened or lacks one of them.
    static const AlsaCalls& Get();
    // alsa-lib's text for a negative error number.
    std::string Error(int code) const;
};
