#include "audio/hardware/alsa/AlsaChannelTable.h"

#include <cstddef>

#include "audio/hardware/Mixer.h"

namespace {

// The element of each OSS channel, in OSS channel order (Mixer.h names them). The names are
// those cards give their simple elements; where OSS has two channels for what a card has once
// ("rec" and "igain" are both the recording level, "video" and "line1" both the auxiliary input
// the component calls Aux), both lead to the same element.
const char* const elementNames[mixerChannelCount] = {
    "Master", "Bass",    "Treble",   "Synth",    "PCM",       "Beep",     "Line",  "Mic",    "CD",
    "Mix",    "PCM2",    "Capture",  "Capture",  "Headphone", "Aux",      "Line2", "Line3",  "IEC958",
    "IEC958 2", "IEC958 3", "Phone", "Phone Out", "Aux",      "Radio",    "Monitor"};

}  // namespace

std::string AlsaElementName(const std::string& ossName) {
    for (int channel = 0; channel < mixerChannelCount; ++channel)
        if (ossName == OssChannelName(channel)) return elementNames[channel];
    return "";
}
