/*
 * Fills the two-row table that lets one routine serve playback or capture by picking a row.
 */
#include "audio/hardware/alsa/AlsaDirection.h"

// The initialisers are positional and must follow the member order of AlsaDirection: hasVolume,
// hasSwitch and isMono share one type, so swapping them still compiles. Row 0 must stay playback
// because AlsaPlayback() returns it.
const AlsaDirection alsaDirections[2] = {
    {snd_mixer_selem_has_playback_volume, snd_mixer_selem_has_playback_switch, snd_mixer_selem_is_playback_mono,
     snd_mixer_selem_get_playback_volume_range, snd_mixer_selem_get_playback_volume,
     snd_mixer_selem_set_playback_volume, snd_mixer_selem_set_playback_volume_all,
     snd_mixer_selem_set_playback_switch_all, snd_mixer_selem_has_playback_channel, snd_mixer_selem_get_playback_switch,
     snd_mixer_selem_set_playback_switch},
    {snd_mixer_selem_has_capture_volume, snd_mixer_selem_has_capture_switch, snd_mixer_selem_is_capture_mono,
     snd_mixer_selem_get_capture_volume_range, snd_mixer_selem_get_capture_volume, snd_mixer_selem_set_capture_volume,
     snd_mixer_selem_set_capture_volume_all, snd_mixer_selem_set_capture_switch_all,
     snd_mixer_selem_has_capture_channel, snd_mixer_selem_get_capture_switch, snd_mixer_selem_set_capture_switch},
};
