#pragma once
#include <string>

#include "device/DeviceSet.h"

// Adds at most one SoundCard to `devices`: named by the mixer driver, or, when the driver's name
// contains "Unknown", by the PCI database ("Onboard Sound Device" without one); located on the
// PCI bus when a multimedia function is found. No driver name, no card.
void IdentifySoundCards(DeviceSet& devices);
// The first function of base class 0x04 in bus, device, function order: its location and name.
// False (outputs untouched) when there is none.
bool GetNameViaPCI(std::string* name, int* bus, int* device, int* function);
// The mixer driver's name (SOUND_MIXER_INFO); false when the device or the request fails.
bool GetNameViaDriver(std::string path, std::string* name);
