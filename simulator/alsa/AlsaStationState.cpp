#include "simulator/alsa/AlsaStationState.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <string>

#include "audio/hardware/Ted1998Identification.h"

namespace {

struct ChannelElement {
    int channel;
    const char* element;
};

// The OSS channels the station listens to and the elements cards have for them.
const ChannelElement channelElements[] = {{0, "Master"}, {3, "Synth"}, {4, "PCM"},      {6, "Line"},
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

bool IsInput(int channel) { return channel == 6 || channel == 7 || channel == 8 || channel == 22; }

const std::string captureSwitchSuffix = " Capture Switch";

bool IsList(const FakeAlsaElement& element) {
    return element.name == "Capture Source" || element.name == "Input Source";
}

std::string ItemOf(const FakeAlsaElement& list) { return list.items.at(static_cast<std::size_t>(list.values.at(0))); }

// --- The OSS emulation's reading: every input whose capture switch or source item is on. ---

std::vector<std::string> SwitchedOrListedInputs(const FakeAlsaCard& card) {
    std::vector<std::string> inputs;
    for (const FakeAlsaElement& element : card.elements) {
        const std::string& name = element.name;
        if (element.index != 0) continue;
        if (name.size() > captureSwitchSuffix.size() && EndsWith(name, captureSwitchSuffix) &&
            element.values.at(0) != 0)
            inputs.push_back(name.substr(0, name.size() - captureSwitchSuffix.size()));
        if (IsList(element)) inputs.push_back(ItemOf(element));
    }
    return inputs;
}

int OssLevel(const FakeAlsaCard& card, int channel) {
    const std::string base = ElementOf(channel);
    const FakeAlsaElement* volume = card.Find(base + " Playback Volume");
    if (!volume) volume = card.Find(base + (channel == 11 ? " Volume" : " Capture Volume"));
    return volume ? LevelWord(*volume) : 0;
}

// --- The codec's reading (see the station's README: "An ALSA card as a codec routes it"). ---

// A stage of the path: its volume as linear amplitude (a fraction of its range) times its
// switch; an absent volume passes at full level, an absent switch is on.
double Stage(const FakeAlsaCard& card, const std::string& volumeName, const std::string& switchName, int side) {
    const FakeAlsaElement* volume = card.Find(volumeName);
    const FakeAlsaElement* gate = card.Find(switchName);
    if (gate && Side(*gate, side) == 0) return 0;
    return volume ? Percent(Side(*volume, side), *volume) / 100.0 : 1.0;
}

double PlaybackStage(const FakeAlsaCard& card, const std::string& base, int side) {
    return Stage(card, base + " Playback Volume", base + " Playback Switch", side);
}

bool HasControl(const FakeAlsaCard& card, const std::string& base, std::initializer_list<const char*> suffixes) {
    for (const char* suffix : suffixes)
        if (card.Find(base + suffix)) return true;
    return false;
}

// The output jack the station's line-out cable is plugged into: the headphone jack where the
// codec has one (every laptop, and the front panel of most desktops: a line-level output on
// an HDA codec), else the desktop's line-out ("Front", the green jack at the back), else a
// line-out by another name. Empty: the jack has no control of its own and carries Master.
std::string CableOutput(const FakeAlsaCard& card) {
    for (const char* jack : {"Headphone", "Front", "Line Out", "Line-Out", "LineOut", "Headphone1"})
        if (HasControl(card, jack, {" Playback Volume", " Playback Switch"})) return jack;
    return "";
}

// An input the machine's own body holds (a laptop's microphone array, a docking station's
// jack): no cable of the station reaches it.
bool OutOfReach(const std::string& input) {
    for (const char* mark : {"Internal", "Int Mic", "IntMic", "Digital Mic", "i-Mic", "Dock", "Built-in"})
        if (input.find(mark) != std::string::npos) return true;
    return false;
}

bool HasWord(const std::string& text, const std::string& word) {
    for (std::string::size_type at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '-' || text[at - 1] == '/';
        const std::string::size_type after = at + word.size();
        const bool ends = after == text.size() || text[after] == ' ' || text[after] == '-' ||
                          std::isdigit(static_cast<unsigned char>(text[after]));
        if (starts && ends) return true;
    }
    return false;
}

std::string JackAmong(const std::vector<std::string>& inputs, int channel);

// The inputs the ADC of PCM device 0 can be set to hear, as the card names them: the items of
// its source selector ("Input Source" or "Capture Source" of index 0); else the inputs with a
// capture switch of their own; else, with one capture path and nothing to choose it, every input
// the mixer names (its loopback mixer's, its boosts').
std::vector<std::string> RecordableInputs(const FakeAlsaCard& card) {
    for (const char* listName : {"Input Source", "Capture Source"})
        if (const FakeAlsaElement* list = card.Find(listName))
            if (list->kind == FakeAlsaElement::Kind::Enumerated) return list->items;
    std::vector<std::string> inputs;
    for (const FakeAlsaElement& element : card.elements)
        if (element.index == 0 && EndsWith(element.name, captureSwitchSuffix) && element.name != "Capture Switch")
            inputs.push_back(element.name.substr(0, element.name.size() - captureSwitchSuffix.size()));
    if (!inputs.empty()) return inputs;
    for (const FakeAlsaElement& element : card.elements) {
        if (element.index != 0) continue;
        const bool named = element.kind == FakeAlsaElement::Kind::Enumerated;
        for (const char* suffix :
             {" Boost Volume", " Playback Volume", " Playback Switch", " Capture Volume", " Jack Mode", " Boost"}) {
            if (named != (std::string(suffix) == " Jack Mode" || std::string(suffix) == " Boost")) continue;
            if (!EndsWith(element.name, suffix) || element.name.size() == std::string(suffix).size()) continue;
            const std::string base = element.name.substr(0, element.name.size() - std::string(suffix).size());
            if (base != "Capture" && std::find(inputs.begin(), inputs.end(), base) == inputs.end())
                inputs.push_back(base);
        }
    }
    // The codec switches that one path among its microphones by itself, never to a line input:
    // with a microphone jack, that jack is what the ADC can hear.
    const std::string microphone = JackAmong(inputs, 7);
    if (!microphone.empty()) return {microphone};
    return inputs;
}

// The jack the station's cable for `channel` (mic, line, cd, aux) is plugged into, among the
// inputs the card can record: the first of the usual names of such a jack, else any other name
// of its kind out of the machine's body. Empty when the card has none.
std::string JackAmong(const std::vector<std::string>& inputs, int channel) {
    static const std::vector<std::string> micJacks = {"Mic",          "Front Mic", "Rear Mic", "Mic In",    "Ext Mic",
                                                      "External Mic", "ExtMic",    "Mic 1",    "Microphone"};
    static const std::vector<std::string> lineJacks = {"Line",       "Line In",   "Line-In",
                                                       "Front Line", "Rear Line", "Line 1"};
    static const std::vector<std::string> cdJacks = {"CD"};
    static const std::vector<std::string> auxJacks = {"Aux", "AUX IN", "Aux-In", "Video"};
    const std::vector<std::string>* usual = nullptr;
    std::string word;
    switch (channel) {
        case 7: usual = &micJacks, word = "Mic"; break;
        case 6: usual = &lineJacks, word = "Line"; break;
        case 8: usual = &cdJacks, word = "CD"; break;
        case 22: usual = &auxJacks, word = "Aux"; break;
        default: return "";
    }
    auto listed = [&](const std::string& name) {
        return std::find(inputs.begin(), inputs.end(), name) != inputs.end();
    };
    for (const std::string& name : *usual)
        if (listed(name)) return name;
    // Then any other name of its kind; a microphone of a headset's combined jack, and last the
    // headphone jack's own microphone, only after the jacks made for one.
    for (const char* jackOfOthers : {"", "Headset", "Headphone"}) {
        for (const std::string& name : inputs) {
            if (OutOfReach(name) || !HasWord(name, word)) continue;
            if (channel == 6 && (HasWord(name, "Out") || HasWord(name, "Mic") || HasWord(name, "Boost"))) continue;
            if (channel == 7 && (HasWord(name, "Line") || HasWord(name, "Boost"))) continue;
            const bool others = HasWord(name, "Headset") || HasWord(name, "Headphone");
            if (std::string(jackOfOthers).empty() ? others : !HasWord(name, jackOfOthers)) continue;
            return name;
        }
    }
    return "";
}

std::string CabledInput(const FakeAlsaCard& card, int channel) { return JackAmong(RecordableInputs(card), channel); }

// What the ADC of PCM device 0 hears: its source selector's item; else every input whose
// capture switch is on; else (one capture path, switched by the codec itself to the jack
// something is plugged into) the microphone jack, else the line jack the card names.
std::vector<std::string> HeardInputs(const FakeAlsaCard& card) {
    for (const char* listName : {"Input Source", "Capture Source"})
        if (const FakeAlsaElement* list = card.Find(listName))
            if (list->kind == FakeAlsaElement::Kind::Enumerated) return {ItemOf(*list)};
    bool switched = false;
    std::vector<std::string> inputs;
    for (const FakeAlsaElement& element : card.elements) {
        if (element.index != 0 || !EndsWith(element.name, captureSwitchSuffix) || element.name == "Capture Switch")
            continue;
        switched = true;
        if (element.values.at(0) != 0)
            inputs.push_back(element.name.substr(0, element.name.size() - captureSwitchSuffix.size()));
    }
    if (switched) return inputs;
    for (int channel : {7, 6}) {
        const std::string jack = CabledInput(card, channel);
        if (!jack.empty()) return {jack};
    }
    return {};
}

// The station's channel of a heard input: the jack one of its cables reaches; -1 for any other.
int ChannelOfHeard(const FakeAlsaCard& card, const std::string& input) {
    for (int channel : {7, 6, 8, 22})
        if (!input.empty() && CabledInput(card, channel) == input) return channel;
    return -1;
}

// The recording gain of `input`: its own capture volume and switch, times the ADC's
// ("Capture Volume" and "Capture Switch" of index 0).
double RecordingStage(const FakeAlsaCard& card, const std::string& input, int side) {
    return Stage(card, input + " Capture Volume", input + " Capture Switch", side) *
           Stage(card, "Capture Volume", "Capture Switch", side);
}

// An HDA input amplifier adds 10 dB a step from 0 dB at its minimum where the card gives no
// scale of its own.
double BoostDecibels(const FakeAlsaCard& card, const std::string& input) {
    // A boost of named steps ("Analog Mic Boost": "0dB", "10dB", ...) is at its step's gain.
    if (const FakeAlsaElement* steps = card.Find(input + " Boost"))
        if (steps->kind == FakeAlsaElement::Kind::Enumerated) return std::strtod(ItemOf(*steps).c_str(), nullptr);
    const FakeAlsaElement* boost = card.Find(input + " Boost Volume");
    if (!boost) return 0;
    if (!boost->decibels) return 10.0 * static_cast<double>(Side(*boost, 0) - boost->minimum);
    return (boost->decibelMinimum + Side(*boost, 0) * boost->decibelStep) / 100.0;
}

double MonitorGain(const FakeAlsaCard& card, const std::string& input) {
    const FakeAlsaElement* gate = card.Find(input + " Playback Switch");
    if (!gate || Side(*gate, 0) == 0) return 0;
    const FakeAlsaElement* volume = card.Find(input + " Playback Volume");
    return volume ? Percent(Side(*volume, 0), *volume) / 100.0 : 1.0;
}

int PercentOf(double fraction) { return static_cast<int>(std::lround(100.0 * fraction)); }

int CodecLevel(const FakeAlsaCard& card, int channel) {
    int percent[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        double fraction = 0;
        if (channel == 0) {
            const std::string jack = CableOutput(card);
            fraction = PlaybackStage(card, "Master", side) * (jack.empty() ? 1.0 : PlaybackStage(card, jack, side));
        } else if (channel == 4) {
            fraction = PlaybackStage(card, "PCM", side);
        } else if (channel == 3) {
            fraction = card.Find("Synth Playback Volume") ? PlaybackStage(card, "Synth", side) : 0;
        } else {
            for (const std::string& input : HeardInputs(card))
                if (ChannelOfHeard(card, input) == channel) fraction = RecordingStage(card, input, side);
        }
        percent[side] = PercentOf(fraction);
    }
    return Word(percent);
}

// The heard input on the station's `channel`; empty for none.
std::string HeardOn(const FakeAlsaCard& card, int channel) {
    for (const std::string& input : HeardInputs(card))
        if (ChannelOfHeard(card, input) == channel) return input;
    return "";
}

bool Codec(const FakeAlsaCard& card) { return card.gainModel == FakeGainModel::Codec; }

std::vector<std::string> SelectedInputs(const FakeAlsaCard& card) {
    return Codec(card) ? HeardInputs(card) : SwitchedOrListedInputs(card);
}

unsigned int SelectedSources(const FakeAlsaCard& card) {
    unsigned int mask = 0;
    for (const std::string& input : SelectedInputs(card))
        mask |= Bit(Codec(card) ? ChannelOfHeard(card, input) : ChannelOfInput(input));
    return mask;
}

}  // namespace

int AlsaStationState::Level(int channel) const {
    if (!ElementOf(channel)) return 0;
    int word = 0;
    control.Inspect(
        [&](const FakeAlsaCard& card) { word = Codec(card) ? CodecLevel(card, channel) : OssLevel(card, channel); });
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
        if (Codec(card) && IsInput(channel)) gain = std::pow(10.0, BoostDecibels(card, HeardOn(card, channel)) / 20.0);
    });
    return gain;
}

double AlsaStationState::InputMonitor(int channel) const {
    double gain = 0.0;
    control.Inspect([&](const FakeAlsaCard& card) {
        if (Codec(card) && IsInput(channel)) gain = MonitorGain(card, HeardOn(card, channel));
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
        for (int side = 0; side < 2; ++side)
            path.levelPercent[side] = PercentOf(RecordingStage(card, path.input, side));
        path.boostDecibels = BoostDecibels(card, path.input);
        path.monitored = MonitorGain(card, path.input) > 0;
    });
    return path;
}

std::string AlsaStationState::CableJacks() const {
    std::string text;
    control.Inspect([&](const FakeAlsaCard& card) {
        if (!Codec(card)) return;
        const std::string output = CableOutput(card);
        text = "line-out cable in " + (output.empty() ? std::string("the jack of Master") : "\"" + output + "\"");
        for (const auto& [channel, cable] :
             {std::pair<int, const char*>{7, "mic"}, {6, "line"}, {8, "cd"}, {22, "aux"}}) {
            const std::string jack = CabledInput(card, channel);
            text += std::string(", ") + cable + " cable " + (jack.empty() ? "nowhere" : "in \"" + jack + "\"");
        }
    });
    return text;
}

std::string AlsaStationState::CabledJack(StationInput input) const {
    std::string jack;
    control.Inspect([&](const FakeAlsaCard& card) {
        if (Codec(card)) jack = CabledJackOf(card, input);
    });
    return jack;
}

std::string AlsaStationState::CableOutputOf(const FakeAlsaCard& card) { return CableOutput(card); }

std::string AlsaStationState::CabledJackOf(const FakeAlsaCard& card, StationInput input) {
    switch (input) {
        case StationInput::Mic: return CabledInput(card, 7);
        case StationInput::Line: return CabledInput(card, 6);
        case StationInput::CD: return CabledInput(card, 8);
        case StationInput::Aux: return CabledInput(card, 22);
        case StationInput::None: break;
    }
    return "";
}

std::uint8_t AlsaStationState::RelayWord() const { return ports.Register(ted1998::registerA); }
