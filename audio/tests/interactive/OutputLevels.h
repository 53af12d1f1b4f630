#pragma once
#include "audio/hardware/SoundCard.h"

// Puts an output back to a level word saved with GetOutputVolume: left level from the low
// byte, right level from the high byte, so unequal sides come back as they were.
void RestoreOutputLevel(SoundCard& card, SoundCard::Output output, unsigned int savedWord);
