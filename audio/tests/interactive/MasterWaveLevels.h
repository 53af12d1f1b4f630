#pragma once
#include "audio/hardware/SoundCard.h"

// The master and wave outputs turned together, as the wave and MIDI volume tests do, with the
// levels they had before the test.
class MasterWaveLevels {
public:
    void Save(SoundCard& card);
    void Unmute(SoundCard& card);
    // The same sides on master, then on wave.
    void Set(SoundCard& card, int left, int right);
    // Master, then wave, back to the saved levels, side by side.
    void Restore(SoundCard& card);

private:
    unsigned short savedMaster = 0;
    unsigned short savedWave = 0;
};
