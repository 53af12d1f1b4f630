/*
 * Keeps one level word per output between Save and Restore, so Save has to run first; without it
 * Restore would write the initial zeros and put both sides of master and wave at level 0.
 */
#include "audio/tests/interactive/MasterWaveLevels.h"

#include "audio/tests/interactive/OutputLevels.h"

void MasterWaveLevels::Save(SoundCard& card) {
    savedMaster = card.GetOutputVolume(SoundCard::Master);
    savedWave = card.GetOutputVolume(SoundCard::Wave);
}

void MasterWaveLevels::Unmute(SoundCard& card) {
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Wave, false);
}

void MasterWaveLevels::Set(SoundCard& card, int left, int right) {
    for (SoundCard::Output output : {SoundCard::Master, SoundCard::Wave})
        card.SetOutputVolume(output, static_cast<unsigned short>(left), static_cast<unsigned short>(right));
}

void MasterWaveLevels::Restore(SoundCard& card) {
    RestoreOutputLevel(card, SoundCard::Master, savedMaster);
    RestoreOutputLevel(card, SoundCard::Wave, savedWave);
}
