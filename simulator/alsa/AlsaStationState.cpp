#include "simulator/alsa/AlsaStationState.h"

#include <algorithm>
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

const char* ElementOf(int channel) {
    for (const ChannelElement& entry : channelElements)
        if (entry.channel == channel) return entry.element;
    return nullptr;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The OSS channel an input's name stands for ("Front Mic" is the microphone); -1 for none,
// and for the machine's internal inputs, which no cable of the station reaches.
int ChannelOfInput(const std::string& name) {
    if (name.rfind("Internal ", 0) == 0) return -1;
    for (const ChannelElement& entry : channelElements) {
        const std::string element = entry.element;
        if (name == element) return entry.channel;
        if (name.size() > element.size() && EndsWith(name, element) && name[name.size() - element.size() - 1] == ' ')
            return entry.channel;
    }
    return -1;
}

int Percent(long raw, const FakeAlsaElement& element) {
    if (element.maximum <= element.minimum) return 0;
    return static_cast<int>(std::lround(100.0 * (raw - element.minimum) / (element.maximum - element.minimum)));
}

long Side(const FakeAlsaElement& element, int side) {
    return element.values.at(element.channels > 1 ? static_cast<std::size_t>(side) : 0);
}

int Word(const int percent[2]) { return percent[1] << 8 | percent[0]; }

int LevelWord(const FakeAlsaElement& volume) {
    const int percent[2] = {Percent(Side(volume, 0), volume), Percent(Side(volume, 1), volume)};
    return Word(percent);
}

unsigned int Bit(int channel) { return channel < 0 ? 0u : 1u << channel; }

const std::string inputSwitchSuffix = " Capture Switch";

bool IsList(const FakeAlsaElement& element) { return element.name == "Capture Source" || element.name == "Input Source"; }

std::string ItemOf(const FakeAlsaElement& list) { return list.items.at(static_cast<std::size_t>(list.values.at(0))); }

// Every input the card's capture selection has on, in element order.
std::vector<std::string> SelectedInputs(const FakeAlsaCard& card) {
    std::vector<std::string> inputs;
    for (const FakeAlsaElement& element : card.elements) {
        const std::string& name = element.name;
        if (name.size() > inputSwitchSuffix.size() && EndsWith(name, inputSwitchSuffix) && element.values.at(0) != 0)
            inputs.push_back(name.substr(0, name.size() - inputSwitchSuffix.size()));
        if (IsList(element)) inputs.push_back(ItemOf(element));
    }
    return inputs;
}

unsigned int SelectedSources(const FakeAlsaCard& card) {
    unsigned int mask = 0;
    for (const std::string& input : SelectedInputs(card)) mask |= Bit(ChannelOfInput(input));
    return mask;
}

// The name the card gives the input on `channel`: the selected input on that channel
// ("Front Mic"), else the OSS element name.
std::string InputName(const FakeAlsaCard& card, int channel) {
    for (const std::string& input : SelectedInputs(card))
        if (ChannelOfInput(input) == channel) return input;
    const char* base = ElementOf(channel);
    return base ? base : "";
}

// A volume times its switch, in percent per side; `absent` when the card has neither.
void Gated(const FakeAlsaCard& card, const std::string& volumeName, const std::string& switchName, int absent,
           int percent[2]) {
    const FakeAlsaElement* volume = card.Find(volumeName);
    const FakeAlsaElement* gate = card.Find(switchName);
    for (int side = 0; side < 2; ++side) {
        percent[side] = volume ? Percent(Side(*volume, side), *volume) : absent;
        if (gate && Side(*gate, side) == 0) percent[side] = 0;
    }
}

void RecordingGain(const FakeAlsaCard& card, const std::string& input, int percent[2]) {
    if (card.Find(input + " Capture Volume"))
        return Gated(card, input + " Capture Volume", input + " Capture Switch", 100, percent);
    int own[2];
    Gated(card, "", input + " Capture Switch", 100, own);
    Gated(card, "Capture Volume", "Capture Switch", 100, percent);
    for (int side = 0; side < 2; ++side) percent[side] = percent[side] * own[side] / 100;
}

bool IsInput(int channel) { return channel == 6 || channel == 7 || channel == 8 || channel == 22; }

int CodecLevel(const FakeAlsaCard& card, int channel) {
    int percent[2] = {0, 0};
    const std::string base = ElementOf(channel);
    if (IsInput(channel))
        RecordingGain(card, InputName(card, channel), percent);
    else if (channel == 0 || channel == 4)
        Gated(card, base + " Playback Volume", base + " Playback Switch", 100, percent);
    else if (const FakeAlsaElement* volume = card.Find(base + " Playback Volume"))
        return LevelWord(*volume);
    return Word(percent);
}

int OssLevel(const FakeAlsaCard& card, int channel) {
    const std::string base = ElementOf(channel);
    const FakeAlsaElement* volume = card.Find(base + " Playback Volume");
    if (!volume) volume = card.Find(base + (channel == 11 ? " Volume" : " Capture Volume"));
    return volume ? LevelWord(*volume) : 0;
}

double BoostDecibels(const FakeAlsaCard& card, const std::string& input) {
    const FakeAlsaElement* boost = card.Find(input + " Boost Volume");
    if (!boost) return 0;
    return (boost->decibelMinimum + Side(*boost, 0) * boost->decibelStep) / 100.0;
}

double MonitorGain(const FakeAlsaCard& card, const std::string& input) {
    const FakeAlsaElement* gate = card.Find(input + " Playback Switch");
    if (!gate || Side(*gate, 0) == 0) return 0;
    const FakeAlsaElement* volume = card.Find(input + " Playback Volume");
    return volume ? Percent(Side(*volume, 0), *volume) / 100.0 : 1.0;
}

bool Codec(const FakeAlsaCard& card) { return card.gainModel == FakeGainModel::Codec; }

}  // namespace

int AlsaStationState::Level(int channel) const {
    if (!ElementOf(channel)) return 0;
    int word = 0;
    control.Inspect([&](const FakeAlsaCard& card) { word = Codec(card) ? CodecLevel(card, channel) : OssLevel(card, channel); });
    return word;
}

unsigned int AlsaStationState::RecordingSources() const {
    unsigned int mask = 0;
    control.Inspect([&](const FakeAlsaCard& card) { mask = SelectedSources(card); });
    return mask;
}

double AlsaStationState::InputBoost(int channel) const {
    double gain = 1.0;
    control.Inspect([&](const FakeAlsaCard& card) {
        if (Codec(card) && IsInput(channel)) gain = std::pow(10.0, BoostDecibels(card, InputName(card, channel)) / 20.0);
    });
    return gain;
}

double AlsaStationState::InputMonitor(int channel) const {
    double gain = 0.0;
    control.Inspect([&](const FakeAlsaCard& card) {
        if (Codec(card) && IsInput(channel)) gain = MonitorGain(card, InputName(card, channel));
    });
    return gain;
}

AlsaCapturePath AlsaStationState::CapturePath() const {
    AlsaCapturePath path;
    control.Inspect([&](const FakeAlsaCard& card) {
        const std::vector<std::string> inputs = SelectedInputs(card);
        if (inputs.empty()) return;
        path.input = inputs.front();
        if (!Codec(card)) {
            const int channel = ChannelOfInput(path.input);
            const int word = channel < 0 ? 0 : OssLevel(card, channel);
            path.levelPercent[0] = word & 0xFF;
            path.levelPercent[1] = word >> 8 & 0xFF;
            return;
        }
        RecordingGain(card, path.input, path.levelPercent);
        path.boostDecibels = BoostDecibels(card, path.input);
        path.monitored = MonitorGain(card, path.input) > 0;
    });
    return path;
}

std::uint8_t AlsaStationState::RelayWord() const { return ports.Register(ted1998::registerA); }
