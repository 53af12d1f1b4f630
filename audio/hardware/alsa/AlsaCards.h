#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/PciLocation.h"

// One ALSA card as its control interface and sysfs describe it.
struct AlsaCardIdentity {
    int index = -1;
    // The mixer name (what the kernel's OSS emulation reports as the mixer's name), else the
    // card's short name.
    std::string name;
    // Empty for a card on no PCI bus (a USB headset).
    std::optional<PciLocation> pci;
    // PCM device 0 plays and records: what the recorder and player open ("plughw:N,0").
    bool playsOnDeviceZero = false;
    bool recordsOnDeviceZero = false;
    bool CanTest() const { return playsOnDeviceZero && recordsOnDeviceZero; }
};

// True when the control node of card `index` exists ("/dev/snd/controlC<index>").
bool AlsaCardPresent(int index);
// The lowest card index present; -1 when there is none.
int FirstAlsaCard();
// The cards present, in index order; each one whose control cannot be opened is left out.
std::vector<AlsaCardIdentity> ListAlsaCards();
// The card on the PCI function the scan found (`scanned`, when it found one) if it plays and
// records on device 0; else the first card that does (a laptop's HDMI audio, first on the bus,
// has no capture and no device 0); else, when none does, the card on the function, card 0, the
// first.
// Writes a debug line when it passes over the card on the function. Null when `cards` is empty.
const AlsaCardIdentity* ChooseAlsaCard(const std::vector<AlsaCardIdentity>& cards,
                                       const std::optional<PciLocation>& scanned);
// The card behind control device `control` ("default", "hw:CARD=Headset"), described by its
// card information (a sound server's control names itself: "PipeWire"); false when the
// control cannot be opened or described, with alsa-lib's reason in `failure` when given.
bool DescribeAlsaControl(const std::string& control, AlsaCardIdentity& card, std::string* failure = nullptr);
// Whether the PCM `pcm` ("jack", "default") is there to play through: it opens for playback
// without waiting, or is busy. False with alsa-lib's reason in `failure` when given.
bool AlsaPcmOpens(const std::string& pcm, std::string* failure = nullptr);
