#pragma once
#include <string>

#include "audio/hardware/SoundCardBackend.h"

// Which interface the sound card is reached through, decided here alone: the one the
// Initialize configuration's "audioBackend" attribute names ("oss" or "alsa"); otherwise the
// Open Sound System when its mixer device (`mixer_device`) exists, else ALSA when a card
// exists, else the Open Sound System, which then finds no card. An ALSA device named by the
// "audioDevice" attribute ("default", "hw:1") means ALSA unless OSS is forced, and the card is
// reached through that device alone.

// "oss" or "alsa": the interface a card would be reached through now.
std::string ChosenBackendName();
// The backend of the card with ALSA index `alsaCard` (-1: unknown, the first card there is).
SoundCardBackend& SoundCardBackendFor(int alsaCard);
// The driver name for discovery through the chosen interface: the OSS mixer driver's name, or
// the mixer name (else the card name) of the ALSA card on the PCI function the scan found
// (else card 0), or of the named device's control; `alsaCard` gets that card's index, -1 on
// OSS and for a named device. Writes a debug line naming the path and the device. False (name
// untouched) when there is no name.
bool SoundCardDriverName(bool located, int bus, int device, int function, std::string* name, int* alsaCard);
