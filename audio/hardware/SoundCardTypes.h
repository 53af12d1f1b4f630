#pragma once

// The sound card's channel and level vocabulary. `SoundCard` derives from `SoundCardChannels`,
// so `SoundCard::Output`, `SoundCard::Wave` and the others name these enumerations.
//
// Output and Input both have a `CD`, which two enumerations in one scope cannot share, so each
// lives in a base of its own: `SoundCard::Output::CD` and `SoundCard::Input::CD` tell them apart.
// The underlying types are fixed because callers pass values outside the named ones (the
// measurement tests pass Output 4) and those must stay well defined.
struct SoundCardOutputs {
    enum Output : int { Master = 0, Wave = 1, Synth = 2, CD = 3 };
};

struct SoundCardInputs {
    enum Input : int { Mic = 0, Line = 1, CD = 2, Aux = 3 };
};

struct SoundCardVolumes {
    enum Volume : int { Off = 0, Quarter = 1, Half = 2, ThreeQuarters = 3, Full = 4 };
};

struct SoundCardChannels : SoundCardOutputs, SoundCardInputs, SoundCardVolumes {};
