/*
 * Translates the fake card's control elements into OSS terms for the station. Level goes from a
 * channel number to an element name and looks up its volume; RecordingSources goes from the names
 * of selected inputs back to channel bits, and both use the same table. They read the card inside
 * Inspect's callback and carry only a number out of it. Nothing is cached, so a change to the card
 * shows in the next call.
 */
#include "tests/bench/AlsaStationState.h"

#include <cmath>
#include <string>

#include "audio/hardware/Ted1998Identification.h"

namespace {

struct ChannelElement {
    int channel;
    const char* element;
};

// The OSS channels the station listens to and the elements cards have for them.
const ChannelElement channelElements[] = {{0, "Master"}, {3, "Synth"}, {4, "PCM"},  {6, "Line"},
                                          {7, "Mic"},    {8, "CD"},    {11, "Capture"}, {22, "Aux"}};

// Null for a channel that is not in the table, which Level reports as 0.
const char* ElementOf(int channel) {
    for (const ChannelElement& entry : channelElements)
        if (entry.channel == channel) return entry.element;
    return nullptr;
}

// The OSS channel an input's name stands for ("Front Mic" is the microphone); -1 for none.
int ChannelOfInput(const std::string& name) {
    for (const ChannelElement& entry : channelElements) {
        const std::string element = entry.element;
        if (name == element) return entry.channel;
        // The blank before the ending is required: in "Front Mic" it is at index 9 - 3 - 1 = 5.
        // The size test comes first and keeps that index in range.
        if (name.size() > element.size() && name.compare(name.size() - element.size(), element.size(), element) == 0 &&
            name[name.size() - element.size() - 1] == ' ')
            return entry.channel;
    }
    return -1;
}

// Scales to 0..100 over the element's own range: raw 44 in 0..87 is 50.57, so 51. An empty range
// gives 0 instead of a division by zero.
int Percent(long raw, const FakeAlsaElement& element) {
    if (element.maximum <= element.minimum) return 0;
    return static_cast<int>(std::lround(100.0 * (raw - element.minimum) / (element.maximum - element.minimum)));
}

// Left goes in the low byte and right in the next: 50 and 75 give 0x4B32. A mono element repeats
// its one value on both sides.
int LevelWord(const FakeAlsaElement& volume) {
    int left = Percent(volume.values.at(0), volume);
    int right = volume.channels > 1 ? Percent(volume.values.at(1), volume) : left;
    return right << 8 | left;
}

// An unknown input (-1) adds no bit; shifting by a negative count would be undefined.
unsigned int Bit(int channel) { return channel < 0 ? 0u : 1u << channel; }

// Cards select inputs by a switch per input or by one list, and both are merged. "Mic Capture
// Switch" on sets bit 7; "Capture Source" at "Line" sets bit 6. A plain "Capture Switch" names no
// input and is passed over.
unsigned int SelectedSources(const FakeAlsaCard& card) {
    unsigned int mask = 0;
    for (const FakeAlsaElement& element : card.elements) {
        const std::string suffix = " Capture Switch";
        const std::string& name = element.name;
        bool isInputSwitch = name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (isInputSwitch && element.values.at(0) != 0) mask |= Bit(ChannelOfInput(name.substr(0, name.size() - suffix.size())));
        bool isList = name == "Capture Source" || name == "Input Source";
        if (isList) mask |= Bit(ChannelOfInput(element.items.at(static_cast<std::size_t>(element.values.at(0)))));
    }
    return mask;
}

}  // namespace

int AlsaStationState::Level(int channel) const {
    const char* base = ElementOf(channel);
    if (!base) return 0;
    int word = 0;
    control.Inspect([&](const FakeAlsaCard& card) {
        // The playback volume wins. Channel 11 falls back to plain " Volume", as its name already
        // contains "Capture".
        const FakeAlsaElement* volume = card.Find(std::string(base) + " Playback Volume");
        if (!volume) volume = card.Find(std::string(base) + (channel == 11 ? " Volume" : " Capture Volume"));
        if (volume) word = LevelWord(*volume);
    });
    return word;
}

unsigned int AlsaStationState::RecordingSources() const {
    unsigned int mask = 0;
    control.Inspect([&](const FakeAlsaCard& card) { mask = SelectedSources(card); });
    return mask;
}

std::uint8_t AlsaStationState::RelayWord() const { return ports.Register(ted1998::registerA); }
