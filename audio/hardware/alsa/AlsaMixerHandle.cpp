/*
 * Opens a card's mixer through the watchdog, loads its simple elements once and looks them up by
 * name and index, so lookups read that one snapshot until the destructor closes it.
 */
#include "audio/hardware/alsa/AlsaMixerHandle.h"

#include "audio/hardware/alsa/AlsaDiagnostics.h"
#include "audio/hardware/alsa/AlsaWatchdog.h"

namespace {

// Attaching opens the control device and loading reads every element: both wait for a server.
int OpenLoaded(snd_mixer_t** mixer, const std::string& device) {
    int error = snd_mixer_open(mixer, 0);
    if (error < 0) return error;
    error = snd_mixer_attach(*mixer, device.c_str());
    // Registered before the load, because the simple-element class is what turns the raw controls
    // into the elements Find and First return.
    if (error >= 0) error = snd_mixer_selem_register(*mixer, nullptr, nullptr);
    if (error >= 0) error = snd_mixer_load(*mixer);
    // A failure after the open still owns a mixer, so it is closed here; a failed open returned
    // earlier with nothing to close.
    if (error < 0) snd_mixer_close(*mixer);
    return error;
}

}  // namespace

AlsaMixerHandle::AlsaMixerHandle(const std::string& device) {
    RouteAlsaMessagesToDebug();
    AlsaWatchdog::Open(
        device, mixer, [device](snd_mixer_t** opened) { return OpenLoaded(opened, device); }, snd_mixer_close);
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
    // The element belongs to the mixer, so the pointer must not be used after this handle is
    // destroyed; the id is stack memory, gone on return.
    return snd_mixer_find_selem(mixer, id);
}

snd_mixer_elem_t* AlsaMixerHandle::First() const { return mixer ? snd_mixer_first_elem(mixer) : nullptr; }
