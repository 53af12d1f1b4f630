#include "audio/tests/interactive/OutputLevels.h"

void RestoreOutputLevel(SoundCard& card, SoundCard::Output output, unsigned int savedWord) {
    unsigned short left = static_cast<unsigned short>(savedWord & 0xFF);
    unsigned short right = static_cast<unsigned short>((savedWord >> 8) & 0xFF);
    card.SetOutputVolume(output, left, right);
}
