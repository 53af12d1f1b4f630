#include "audio/hardware/alsa/AlsaMixerHandle.h"

#include "audio/hardware/alsa/AlsaDiagnostics.h"

AlsaMixerHandle::AlsaMixerHandle(const std::string& device) {
    RouteAlsaMessagesToDebug();
    snd_mixer_t* opened = nullptr;
    if (snd_mixer_open(&opened, 0) < 0) return;
    if (snd_mixer_attach(opened, device.c_str()) < 0 || snd_mixer_selem_register(opened, nullptr, nullptr) < 0 ||
        snd_mixer_load(opened) < 0) {
        snd_mixer_close(opened);
        return;
    }
    mixer = opened;
}

AlsaMixerHandle::~AlsaMixerHandle() {
    if (mixer) snd_mixer_close(mixer);
}

snd_mixer_elem_t* AlsaMixerHandle::Find(const std::string& name, unsigned int index) const {
    if (!mixer || name.empty()) return nullptr;
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, name.c_str());
    snd_mixer_selem_id_set_index(id, index);
    return snd_mixer_find_selem(mixer, id);
}

snd_mixer_elem_t* AlsaMixerHandle::First() const { return mixer ? snd_mixer_first_elem(mixer) : nullptr; }
