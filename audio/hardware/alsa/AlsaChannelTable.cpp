#include "audio/hardware/alsa/AlsaChannelTable.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "audio/hardware/Mixer.h"
#include "audio/hardware/alsa/AlsaDirection.h"
#include "audio/hardware/alsa/AlsaMixerHandle.h"

namespace {

// The element of each OSS channel, in OSS channel order (Mixer.h names them). The names are
// those cards give their simple elements; where OSS has two channels for what a card has once
// ("rec" and "igain" are both the recording level, "video" and "line1" both the auxiliary input
// the component calls Aux), both lead to the same element.
const char* const elementNames[mixerChannelCount] = {
    "Master",   "Bass",     "Treble",  "Synth",     "PCM",       "Beep",  "Line",   "Mic",   "CD",
    "Mix",      "PCM2",     "Capture", "Capture",   "Headphone", "Aux",   "Line2",  "Line3", "IEC958",
    "IEC958 2", "IEC958 3", "Phone",   "Phone Out", "Aux",       "Radio", "Monitor"};

constexpr const char* captureMaster = "Capture";

enum class InputKind { Mic, Line, CD, Aux, Other };

InputKind KindOf(const std::string& ossName) {
    if (ossName == "mic") return InputKind::Mic;
    if (ossName == "line") return InputKind::Line;
    if (ossName == "cd") return InputKind::CD;
    if (ossName == "video" || ossName == "line1") return InputKind::Aux;
    return InputKind::Other;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The name's words, lower case, split at blanks, dashes and slashes; "mic1" stays one word.
std::vector<std::string> Words(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    for (char c : Lower(name) + " ") {
        if (c == ' ' || c == '-' || c == '/') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool Has(const std::vector<std::string>& words, const char* wanted) {
    return std::find(words.begin(), words.end(), wanted) != words.end();
}

// Part of the machine's body or of its docking station: a loopback cable never reaches it.
bool Unreachable(const std::string& name) {
    const std::string lower = Lower(name);
    for (const char* mark : {"internal", "int mic", "intmic", "digital mic", "i-mic", "dock", "built-in"})
        if (lower.find(mark) != std::string::npos) return true;
    return false;
}

// How well `name` fits the kind of input; lower is better, -1 not at all.
int Rank(const std::string& name, InputKind kind) {
    if (Unreachable(name)) return -1;
    const std::vector<std::string> words = Words(name);
    const bool mic = Has(words, "mic") || Has(words, "microphone") || Has(words, "extmic") || Has(words, "mic1");
    switch (kind) {
        case InputKind::Mic:
            if (!mic || Has(words, "line") || Has(words, "boost")) return -1;
            if (name == "Mic") return 0;
            if (name == "Front Mic") return 1;
            if (name == "Rear Mic") return 2;
            if (Has(words, "headset")) return 4;
            if (Has(words, "headphone")) return 5;
            return 3;
        case InputKind::Line:
            if (!Has(words, "line") || Has(words, "out") || mic || Has(words, "boost")) return -1;
            if (name == "Line") return 0;
            if (name == "Line In" || name == "Line-In") return 1;
            return 2;
        case InputKind::CD: return Has(words, "cd") && words.size() == 1 ? 0 : -1;
        case InputKind::Aux:
            if (!Has(words, "aux") && !Has(words, "video")) return -1;
            return name == "Aux" ? 0 : 1;
        case InputKind::Other: return -1;
    }
    return -1;
}

bool HasSuffix(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The input of `kind` that fits best, the first of equals; empty when none fits.
std::string Best(const std::vector<std::string>& inputs, InputKind kind) {
    std::string best;
    int bestRank = -1;
    for (const std::string& input : inputs) {
        const int rank = Rank(input, kind);
        if (rank >= 0 && (bestRank < 0 || rank < bestRank)) best = input, bestRank = rank;
    }
    return best;
}

// A playback volume; with `eachSide`, one that sets the left and the right side apart.
bool HasLevel(snd_mixer_elem_t* elem, bool eachSide) {
    if (!elem || !AlsaPlayback().hasVolume(elem)) return false;
    return !eachSide || (!AlsaPlayback().isMono(elem) && !snd_mixer_selem_has_playback_volume_joined(elem));
}

// What the ADC of PCM device 0 can be set to record, in the card's order (see AlsaCardElementName).
std::vector<std::string> RecordableInputs(const AlsaMixerHandle& mixer) {
    std::vector<std::string> inputs;
    const std::string selector = AlsaSourceSelector(mixer);
    if (!selector.empty()) {
        snd_mixer_elem_t* list = mixer.Find(selector);
        const int items = snd_mixer_selem_get_enum_items(list);
        for (int item = 0; item < items; ++item) {
            char name[64] = {};
            if (snd_mixer_selem_get_enum_item_name(list, static_cast<unsigned int>(item), sizeof name, name) == 0)
                inputs.emplace_back(name);
        }
        return inputs;
    }
    for (snd_mixer_elem_t* elem = mixer.First(); elem; elem = snd_mixer_elem_next(elem)) {
        const std::string name = snd_mixer_selem_get_name(elem);
        if (snd_mixer_selem_get_index(elem) == 0 && name != captureMaster && AlsaCapture().hasSwitch(elem))
            inputs.push_back(name);
    }
    if (!inputs.empty()) return inputs;
    for (snd_mixer_elem_t* elem = mixer.First(); elem; elem = snd_mixer_elem_next(elem)) {
        if (snd_mixer_selem_get_index(elem) != 0) continue;
        std::string name = snd_mixer_selem_get_name(elem);
        // A retaskable jack's mode ("Mic Jack Mode") and a boost of steps ("Analog Mic Boost")
        // name their input; any other enumerated setting is none.
        bool gain = false;
        for (const AlsaDirection& direction : alsaDirections)
            gain = gain || direction.hasVolume(elem) || direction.hasSwitch(elem);
        if (HasSuffix(name, " Jack Mode"))
            name.resize(name.size() - 10);
        else if (HasSuffix(name, " Boost"))
            name.resize(name.size() - 6);
        else if (!gain)
            continue;
        if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) inputs.push_back(name);
    }
    // That one path is switched among the codec's microphones, never to a line input: with a
    // microphone jack, that jack is all it can record.
    const std::string microphone = Best(inputs, InputKind::Mic);
    if (!microphone.empty()) return {microphone};
    return inputs;
}

}  // namespace

std::string AlsaElementName(const std::string& ossName) {
    for (int channel = 0; channel < mixerChannelCount; ++channel)
        if (ossName == OssChannelName(channel)) return elementNames[channel];
    return "";
}

bool IsAlsaInputChannel(const std::string& ossName) {
    for (const char* input : {"mic", "line", "cd", "line1", "video", "line2", "line3", "phin"})
        if (ossName == input) return true;
    return false;
}

std::string AlsaInputWord(const std::string& ossName) {
    switch (KindOf(ossName)) {
        case InputKind::Mic: return "Mic";
        case InputKind::Line: return "Line";
        case InputKind::CD: return "CD";
        case InputKind::Aux: return "Aux";
        case InputKind::Other: break;
    }
    return AlsaElementName(ossName).empty() ? ossName : AlsaElementName(ossName);
}

std::string AlsaSourceSelector(const AlsaMixerHandle& mixer) {
    for (const char* name : {"Input Source", "Capture Source"}) {
        snd_mixer_elem_t* list = mixer.Find(name);
        if (list && snd_mixer_selem_is_enumerated(list)) return name;
    }
    return "";
}

std::vector<std::string> AlsaOutputJacks(const AlsaMixerHandle& mixer) {
    std::vector<std::string> jacks;
    for (const char* jack : {"Headphone", "Front", "Line Out", "Line-Out", "LineOut", "Headphone1", "Headphone2"}) {
        snd_mixer_elem_t* elem = mixer.Find(jack);
        if (elem && (AlsaPlayback().hasVolume(elem) || AlsaPlayback().hasSwitch(elem))) jacks.emplace_back(jack);
    }
    return jacks;
}

std::string AlsaCardElementName(const AlsaMixerHandle& mixer, const std::string& ossName) {
    const std::string fixed = AlsaElementName(ossName);
    if (!mixer.IsOpen()) return fixed;
    if (ossName == "vol") {
        // The level a cable in the first output jack hears is Master's times that jack's own:
        // the one of the two that sets each side apart, else the one that has a volume at all,
        // Master first; the other is opened at full (AlsaMixer).
        const std::vector<std::string> jacks = AlsaOutputJacks(mixer);
        std::vector<std::string> path = {fixed};
        if (!jacks.empty()) path.push_back(jacks.front());
        for (bool eachSide : {true, false})
            for (const std::string& stage : path)
                if (HasLevel(mixer.Find(stage), eachSide)) return stage;
        return mixer.Find(fixed) || jacks.empty() ? fixed : jacks.front();
    }
    const InputKind kind = KindOf(ossName);
    if (kind == InputKind::Other) return fixed;
    return Best(RecordableInputs(mixer), kind);
}
