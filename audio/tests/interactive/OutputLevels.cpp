/*
 * Splits a saved word into its two sides before writing them: 0x5A1E gives left 30 and right 90.
 */
#include "audio/tests/interactive/OutputLevels.h"

#include "audio/hardware/LevelWord.h"

void RestoreOutputLevel(SoundCard& card, SoundCard::Output output, unsigned int savedWord) {
    const int word = static_cast<int>(savedWord);
    const auto left = static_cast<unsigned short>(levelword::Left(word));
    const auto right = static_cast<unsigned short>(levelword::Right(word));
    card.SetOutputVolume(output, left, right);
}
