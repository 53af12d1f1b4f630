#pragma once
#include <string>
#include <vector>

// One ALSA card as its control interface and sysfs describe it.
struct AlsaCardIdentity {
    int index = -1;
    // The mixer name (what the kernel's OSS emulation reports as the mixer's name), else the
    // card's short name.
    std::string name;
    bool pciLocationKnown = false;
    int bus = 0;
    int device = 0;
    int function = 0;
};

// True when the control node of card `index` exists ("/dev/snd/controlC<index>").
bool AlsaCardPresent(int index);
// The lowest card index present; -1 when there is none.
int FirstAlsaCard();
// The cards present, in index order; each one whose control cannot be opened is left out.
std::vector<AlsaCardIdentity> ListAlsaCards();
// The card on the PCI function the scan found (when it found one), else card 0, else the
// first; null when `cards` is empty.
const AlsaCardIdentity* ChooseAlsaCard(const std::vector<AlsaCardIdentity>& cards, bool located, int bus, int device,
                                       int function);
