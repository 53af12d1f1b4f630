#pragma once
#include <alsa/asoundlib.h>
#include <string>

// One simple-mixer view of a card's controls, opened and loaded for one operation and closed
// when it goes: a handle kept longer shows stale values when the card sends no events.
class AlsaMixerHandle {
public:
    // Opens the control device ("hw:0"); IsOpen() is false when it cannot be opened or loaded.
    // Raises VokError when a sound server behind it does not answer (AlsaWatchdog).
    explicit AlsaMixerHandle(const std::string& device);
    ~AlsaMixerHandle();
    AlsaMixerHandle(const AlsaMixerHandle&) = delete;
    AlsaMixerHandle& operator=(const AlsaMixerHandle&) = delete;

    bool IsOpen() const { return mixer != nullptr; }
    // The simple element of that name and index; null when the card lacks it or nothing is open.
    snd_mixer_elem_t* Find(const std::string& name, unsigned int index = 0) const;
    // The first simple element, for walking them all; null when there is none.
    snd_mixer_elem_t* First() const;

private:
    snd_mixer_t* mixer = nullptr;
};
