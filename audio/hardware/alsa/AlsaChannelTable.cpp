#include "audio/hardware/alsa/AlsaChannelTable.h"

#include <cstddef>

namespace {

struct ChannelElement {
    const char* ossName;
    const char* elementName;
};

// In OSS channel order. The names are those cards give their simple elements; where OSS has
// two channels for what a card has once ("rec" and "igain" are both the recording level, "video"
// and "line1" both the auxiliary input the component calls Aux), both lead to the same element.
const ChannelElement channelElements[] = {
    {"vol", "Master"},       {"bass", "Bass"},      {"treble", "Treble"},  {"synth", "Synth"},
    {"pcm", "PCM"},          {"speaker", "Beep"},   {"line", "Line"},      {"mic", "Mic"},
    {"cd", "CD"},            {"mix", "Mix"},        {"pcm2", "PCM2"},      {"rec", "Capture"},
    {"igain", "Capture"},    {"ogain", "Headphone"}, {"line1", "Aux"},     {"line2", "Line2"},
    {"line3", "Line3"},      {"dig1", "IEC958"},    {"dig2", "IEC958 2"},  {"dig3", "IEC958 3"},
    {"phin", "Phone"},       {"phout", "Phone Out"}, {"video", "Aux"},     {"radio", "Radio"},
    {"monitor", "Monitor"}};

}  // namespace

std::string AlsaElementName(const std::string& ossName) {
    for (const ChannelElement& entry : channelElements)
        if (ossName == entry.ossName) return entry.elementName;
    return "";
}
