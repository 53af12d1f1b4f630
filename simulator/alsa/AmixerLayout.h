#pragma once
#include <string>
#include <vector>

#include "simulator/alsa/FakeAlsaControl.h"

// A real machine's mixer as `amixer` printed its simple controls ("Simple mixer control 'NAME',
// INDEX" blocks, as alsa-info.sh dumps hold them), made into the control elements alsa-lib's
// simple mixer would have read them from:
// - pvolume / pswitch: "NAME Playback Volume" / "NAME Playback Switch"; cvolume / cswitch:
//   "NAME Capture Volume" / "NAME Capture Switch" (the ADC's own 'Capture' block is "Capture
//   Volume" / "Capture Switch", as the kernel names them); volume / switch without a direction:
//   "NAME Volume" / "NAME Switch"; "-joined" makes the element one channel;
// - a block with an "Items:" line: the enumerated element "NAME" with those items;
// - Limits give the range, the channel lines the values as recorded.
// The file's first "# Codec: TEXT" comment of an audio codec with analog jacks (not a display's
// HDMI or DisplayPort codec, not a modem's) names the card's mixer; without one, the first
// codec of any kind. A file that holds two cards (a second block of 'Master',0, say) gives two;
// the first is the analog card a machine plays on.
struct AmixerLayout {
    std::vector<FakeAlsaCard> cards;

    // Raises std::runtime_error naming the file and the line when it cannot be read or a block
    // cannot be understood.
    static AmixerLayout OfFile(const std::string& path);
    // The same for the text of such a file; `source` names it in errors.
    static AmixerLayout OfText(const std::string& text, const std::string& source);
};

// Where the layouts of real machines are kept (the shared data's mixer-layouts folder beside
// the source tree); empty when this machine has none.
std::string MixerLayoutDirectory();
// Every layout file of that folder, sorted by name; empty without the folder.
std::vector<std::string> MixerLayoutFiles();
