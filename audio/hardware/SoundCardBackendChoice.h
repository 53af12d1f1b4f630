#pragma once
#include <optional>
#include <string>

#include "audio/hardware/SoundCardBackend.h"
#include "common/PciLocation.h"

// Which interface the sound card is reached through, decided here alone: the one the
// Initialize configuration's "audioBackend" attribute names ("oss" or "alsa"); otherwise the
// Open Sound System when its mixer device (`mixer_device`) exists, else ALSA when a card
// exists, else the Open Sound System, which then finds no card. An ALSA device named by the
// "audioDevice" attribute ("default", "hw:1") means ALSA unless OSS is forced, and the card is
// reached through that device alone. Each card is reached through what was chosen for it once,
// so that it never changes interface between two calls.

// The backend chosen now for the card with ALSA index `alsaCard` (-1: unknown, the first card
// there is).
SoundCardBackend& SoundCardBackendFor(int alsaCard);

// What discovery found through the interface it chose.
struct SoundCardDriver {
    // The backend the card is reached through; never null, also when nothing was found.
    SoundCardBackend* backend = nullptr;
    // The driver's name; empty when it has none.
    std::string name;
    // The ALSA index of the card found; -1 on OSS, for a named device and when none was found.
    int alsaCard = -1;
};

// Chooses the interface and looks for the driver through it: the OSS mixer driver's name, or the
// mixer name (else the card name) of the ALSA card on the PCI function the scan found
// (`scanned`; else card 0), or of the named device's control. Writes a debug line naming the path and the device.
SoundCardDriver SoundCardDriverName(const std::optional<PciLocation>& scanned);
