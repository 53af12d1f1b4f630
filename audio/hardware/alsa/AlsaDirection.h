#pragma once
#include <alsa/asoundlib.h>

// The alsa-lib calls of one direction of a simple element. alsa-lib names every call twice,
// once for playback and once for capture; through this table a routine is written once and
// told which direction it works on.
struct AlsaDirection {
    int (*hasVolume)(snd_mixer_elem_t*);
    int (*hasSwitch)(snd_mixer_elem_t*);
    int (*isMono)(snd_mixer_elem_t*);
    int (*getVolumeRange)(snd_mixer_elem_t*, long*, long*);
    int (*getVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long*);
    int (*setVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long);
    int (*setVolumeAll)(snd_mixer_elem_t*, long);
    int (*setSwitchAll)(snd_mixer_elem_t*, int);
    int (*hasChannel)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t);
    int (*getSwitch)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, int*);
    int (*setSwitch)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, int);
};

// Playback, then capture: an element with both volumes reports its playback one, as the
// kernel's OSS emulation does.
extern const AlsaDirection alsaDirections[2];

inline const AlsaDirection& AlsaPlayback() { return alsaDirections[0]; }
inline const AlsaDirection& AlsaCapture() { return alsaDirections[1]; }
