#include "audio/hardware/alsa/AlsaMixer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "audio/hardware/LevelWord.h"
#include "audio/hardware/OperatorNotice.h"
#include "audio/hardware/alsa/AlsaCards.h"
#include "audio/hardware/alsa/AlsaChannelTable.h"
#include "audio/hardware/alsa/AlsaDirection.h"
#include "audio/hardware/alsa/AlsaMixerHandle.h"
#include "common/Debug.h"
#include "common/StringUtils.h"
#include "common/VokError.h"

namespace {

constexpr int fullPercent = 100;

// Volumes in the element's own steps, not percent; what a step is worth depends on the element's
// range.
struct RawLevel {
    long left = 0;
    long right = 0;
    bool operator==(const RawLevel& other) const { return left == other.left && right == other.right; }
};

// The level words this process wrote, with the raw values they became. A card with fewer
// than 100 steps cannot give every percentage back; like the kernel's OSS emulation, a
// level nobody changed since reads back as the word that set it.
class WrittenLevels {
public:
    void Remember(const std::string& key, const RawLevel& raw, int word) {
        std::lock_guard<std::mutex> lock(mutex);
        levels[key] = {raw, word};
    }
    // Gives the word back only while both sides still hold the raw values it became; once anything
    // else has moved the level, the caller has to compute from the card.
    bool Recall(const std::string& key, const RawLevel& raw, int& word) {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = levels.find(key);
        if (found == levels.end() || !(found->second.first == raw)) return false;
        word = found->second.second;
        return true;
    }

private:
    std::mutex mutex;  // tests may run on the host's threads
    // Keyed by device, "/" and element name, so OSS names that stand for one element share an
    // entry, and a new write replaces the old one.
    std::map<std::string, std::pair<RawLevel, int>> levels;
};

// One table for the process: a level set through one AlsaMixer reads back unchanged through
// another on the same device string.
WrittenLevels& Written() {
    static WrittenLevels levels;
    return levels;
}

// Rounds to the nearest step by adding half the divisor before dividing. On a range of 0 to 31, 50
// percent is (1550 + 50) / 100 = 16.
long PercentToRaw(int percent, long minimum, long maximum) {
    percent = std::clamp(percent, 0, fullPercent);
    return minimum + (percent * (maximum - minimum) + fullPercent / 2) / fullPercent;
}

// The inverse, also rounded, but not exact on coarse ranges: step 16 of 0 to 31 gives (1600 + 15)
// / 31 = 52, not the 50 that set it, which is why GetVolume asks WrittenLevels first. An empty
// range returns 0 instead of dividing by zero.
int RawToPercent(long raw, long minimum, long maximum) {
    if (maximum <= minimum) return 0;
    return static_cast<int>(((raw - minimum) * fullPercent + (maximum - minimum) / 2) / (maximum - minimum));
}

void SkipLine(const std::string& device, const std::string& ossName, const std::string& element) {
    dbgprintf("[alsa] %s has no mixer element \"%s\" for %s, skipped\n", device.c_str(), element.c_str(),
              ossName.c_str());
}

RawLevel WriteLevel(const AlsaDirection& direction, snd_mixer_elem_t* elem, int left, int right) {
    long minimum = 0, maximum = 0;
    direction.getVolumeRange(elem, &minimum, &maximum);
    RawLevel raw{PercentToRaw(left, minimum, maximum), PercentToRaw(right, minimum, maximum)};
    direction.setVolume(elem, SND_MIXER_SCHN_FRONT_LEFT, raw.left);
    if (!direction.isMono(elem)) direction.setVolume(elem, SND_MIXER_SCHN_FRONT_RIGHT, raw.right);
    return raw;
}

// The volume GetVolume reports: that of the first direction the element has one in.
bool ReadLevel(snd_mixer_elem_t* elem, RawLevel& raw, long& minimum, long& maximum) {
    for (const AlsaDirection& direction : alsaDirections) {
        if (!direction.hasVolume(elem)) continue;
        direction.getVolumeRange(elem, &minimum, &maximum);
        direction.getVolume(elem, SND_MIXER_SCHN_FRONT_LEFT, &raw.left);
        raw.right = raw.left;
        if (!direction.isMono(elem)) direction.getVolume(elem, SND_MIXER_SCHN_FRONT_RIGHT, &raw.right);
        return true;
    }
    return false;
}

// The cast to unsigned char in the lambda matters: tolower is undefined for negative values, which
// a plain char above 127 can be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The space before the word is required, so "front mic" ends in "mic" but "dmic" does not. The
// strict size test guarantees that there is a character to look at; equal strings are false here
// and are matched by the caller.
bool EndsInWord(const std::string& text, const std::string& word) {
    return text.size() > word.size() && text.compare(text.size() - word.size(), word.size(), word) == 0 &&
           text[text.size() - word.size() - 1] == ' ';
}

// The item of an enumerated source list that names the element: the same name, else an item
// that ends in it ("Front Mic", "Rear Mic" for "Mic"), an internal one ("Internal Mic") last:
// a loopback cable goes into a jack, never into the laptop's own microphone. -1 when none does.
int MatchingItem(snd_mixer_elem_t* list, const std::string& elementName) {
    int items = snd_mixer_selem_get_enum_items(list);
    int partial = -1, internal = -1;
    const std::string wanted = Lower(elementName);
    for (int item = 0; item < items; ++item) {
        char name[64] = {};
        if (snd_mixer_selem_get_enum_item_name(list, static_cast<unsigned int>(item), sizeof name, name) < 0) continue;
        std::string text = Lower(name);
        if (text == wanted) return item;
        if (!EndsInWord(text, wanted)) continue;
        // Each slot keeps the first item found. With "Internal Mic", "Front Mic", "Rear Mic" and
        // "Mic" wanted, internal becomes 0 and partial 1, and 1 is returned; with "Internal Mic"
        // alone the result is 0.
        int& slot = text.rfind("internal ", 0) == 0 ? internal : partial;
        if (slot < 0) slot = item;
    }
    return partial >= 0 ? partial : internal;
}

// The card's recording master: its switch gates every input, so choosing an input leaves it on.
constexpr const char* captureMaster = "Capture";

// Turns the chosen element's capture switch on and every other input's off. Every input's
// switch is saved first: where they exclude each other, the card turns the others off itself.
void SelectBySwitches(const AlsaMixerHandle& mixer, snd_mixer_elem_t* chosen, AlsaSavedElements& saved) {
    for (snd_mixer_elem_t* elem = mixer.First(); elem; elem = snd_mixer_elem_next(elem))
        if (AlsaCapture().hasSwitch(elem)) saved.Keep(elem);
    if (!snd_mixer_selem_has_capture_switch_exclusive(chosen)) {
        for (snd_mixer_elem_t* elem = mixer.First(); elem; elem = snd_mixer_elem_next(elem)) {
            if (elem == chosen || !AlsaCapture().hasSwitch(elem)) continue;
            if (snd_mixer_selem_has_capture_switch_exclusive(elem)) continue;
            if (std::string(snd_mixer_selem_get_name(elem)) == captureMaster) continue;
            AlsaCapture().setSwitchAll(elem, 0);
        }
    }
    AlsaCapture().setSwitchAll(chosen, 1);
}

// Sets the card's source selector to the item named `elementName` (the exact item, else the
// closest as MatchingItem finds it). False when the card has no selector or no such item.
bool SelectByList(const AlsaMixerHandle& mixer, const std::string& elementName, AlsaSavedElements& saved) {
    const std::string selector = AlsaSourceSelector(mixer);
    if (selector.empty()) return false;
    snd_mixer_elem_t* list = mixer.Find(selector);
    int item = MatchingItem(list, elementName);
    if (item < 0) return false;
    saved.Keep(list);
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel)
        if (snd_mixer_selem_set_enum_item(list, static_cast<snd_mixer_selem_channel_id_t>(channel),
                                          static_cast<unsigned int>(item)) < 0)
            break;
    return true;
}

// Once per device and input in this process: the same test asks again at every run.
void TellOnce(const std::string& device, const std::string& what) {
    static std::mutex mutex;
    static std::set<std::string> told;
    {
        // The lock covers just the set, so it is not held while the operator is notified.
        std::lock_guard<std::mutex> lock(mutex);
        if (!told.insert(device + "\n" + what).second) return;
    }
    NoteForOperator(device, what);
}

// Which element an operation on `ossName` touches, told in the debug output the first time.
void NoteTouched(const std::string& device, const std::string& ossName, const std::string& element,
                 const std::string& how) {
    static std::mutex mutex;
    static std::set<std::string> told;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!told.insert(device + "\n" + ossName + "\n" + element).second) return;
    }
    dbgprintf("[alsa] %s: %s is \"%s\"%s\n", device.c_str(), ossName.c_str(), element.c_str(), how.c_str());
}

// The way from Master to the jacks a cable may be plugged into: each jack's own volume at full
// and its switch on, so that "vol" alone sets the level a cable hears; the internal speaker is
// left as it is. `except` is the element that plays the part of "vol" itself: Master, else a
// jack (on a card without Master, or whose Master is one value for both sides), and then
// Master, where there is one, is opened at full like the other jacks.
void OpenOutputJacks(const AlsaMixerHandle& mixer, const std::string& device, const std::string& except,
                     AlsaSavedElements& saved) {
    std::vector<std::string> path = AlsaOutputJacks(mixer);
    const std::string master = AlsaElementName("vol");
    if (except != master && mixer.Find(master)) path.insert(path.begin(), master);
    for (const std::string& jack : path) {
        if (jack == except) continue;
        snd_mixer_elem_t* elem = mixer.Find(jack);
        saved.Keep(elem);
        NoteTouched(device, "vol", jack,
                    jack == master ? " (Master, opened at full level)" : " (an output jack, opened at full level)");
        if (AlsaPlayback().hasVolume(elem)) {
            long minimum = 0, maximum = 0;
            AlsaPlayback().getVolumeRange(elem, &minimum, &maximum);
            AlsaPlayback().setVolumeAll(elem, maximum);
        }
        if (AlsaPlayback().hasSwitch(elem)) AlsaPlayback().setSwitchAll(elem, 1);
    }
}

// Master and the output jacks, where each has a playback switch that is a switch for each side.
std::vector<snd_mixer_elem_t*> JacksSwitchedBySide(const AlsaMixerHandle& mixer) {
    std::vector<snd_mixer_elem_t*> jacks;
    std::vector<std::string> path = AlsaOutputJacks(mixer);
    path.insert(path.begin(), AlsaElementName("vol"));
    for (const std::string& jack : path) {
        snd_mixer_elem_t* elem = mixer.Find(jack);
        if (elem && AlsaPlayback().hasSwitch(elem) && !snd_mixer_selem_has_playback_switch_joined(elem) &&
            AlsaPlayback().hasChannel(elem, SND_MIXER_SCHN_FRONT_RIGHT))
            jacks.push_back(elem);
    }
    return jacks;
}

bool SetsEachSide(snd_mixer_elem_t* elem) {
    return elem && AlsaPlayback().hasVolume(elem) && !AlsaPlayback().isMono(elem) &&
           !snd_mixer_selem_has_playback_volume_joined(elem);
}

// A microphone boost (+10 to +30 dB a step on HDA codecs) would overdrive a line-level
// loopback; every measurement assumes the input's level alone.
void BoostOff(const AlsaMixerHandle& mixer, const std::string& elementName, AlsaSavedElements& saved) {
    snd_mixer_elem_t* boost = mixer.Find(elementName + " Boost");
    if (!boost) return;
    saved.Keep(boost);
    for (const AlsaDirection& direction : alsaDirections) {
        if (!direction.hasVolume(boost)) continue;
        long minimum = 0, maximum = 0;
        direction.getVolumeRange(boost, &minimum, &maximum);
        direction.setVolumeAll(boost, minimum);
    }
    if (!snd_mixer_selem_is_enumerated(boost)) return;
    // A boost of named steps ("0dB", "10dB", ...): the step of the least gain.
    int least = -1;
    double leastDecibels = 0;
    for (int item = 0; item < snd_mixer_selem_get_enum_items(boost); ++item) {
        char name[64] = {};
        if (snd_mixer_selem_get_enum_item_name(boost, static_cast<unsigned int>(item), sizeof name, name) < 0) continue;
        const double decibels = std::strtod(name, nullptr);
        if (least < 0 || decibels < leastDecibels) least = item, leastDecibels = decibels;
    }
    if (least < 0) return;
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel)
        if (snd_mixer_selem_set_enum_item(boost, static_cast<snd_mixer_selem_channel_id_t>(channel),
                                          static_cast<unsigned int>(least)) < 0)
            break;
}

}  // namespace

AlsaMixer::AlsaMixer(int cardIndex) : device(strprintf("hw:%d", cardIndex)), named(false), kernelCard(true) {}

AlsaMixer::AlsaMixer(const std::string& control, bool named, bool kernelCard)
    : device(control), named(named), kernelCard(kernelCard) {}

void AlsaMixer::NoteWhenWithoutMixer(const AlsaMixerHandle& mixer) const {
    if (named && !mixer.IsOpen())
        TellOnce(device, "no mixer control (its control " + device +
                             " cannot be opened): the tests run on the device's own levels");
}

std::string AlsaMixer::ElementFor(const AlsaMixerHandle& mixer, const std::string& ossName) const {
    const std::string name = AlsaCardElementName(mixer, ossName);
    if (mixer.IsOpen() && !name.empty() && mixer.Find(name)) NoteTouched(device, ossName, name, "");
    return name;
}

std::string AlsaMixer::LevelElementFor(const AlsaMixerHandle& mixer, const std::string& ossName) const {
    const std::string name = ElementFor(mixer, ossName);
    if (mixer.Find(name)) return name;
    // An input chosen by a source item without an element of its own ("Front Mic" of an
    // "Input Source" beside "Mic"): its level is the channel's own element where there is one.
    const std::string fixed = AlsaElementName(ossName);
    if (!name.empty() && mixer.Find(fixed)) {
        NoteTouched(device, ossName, fixed, " (its level)");
        return fixed;
    }
    return name;
}

void AlsaMixer::SetVolume(const std::string& ossName, int left, int right) {
    left = std::clamp(left, 0, fullPercent);
    right = std::clamp(right, 0, fullPercent);
    AlsaMixerHandle mixer(device);
    NoteWhenWithoutMixer(mixer);
    const std::string name = LevelElementFor(mixer, ossName);
    if (NoteInputLevel(ossName, levelword::Of(left, right))) SetRecordingGain(mixer, name, left, right);
    if (ossName != "vol" || !mixer.IsOpen()) return SetElementVolume(mixer, ossName, name, left, right);
    // A level asked for one side alone where the master level is one value for both sides (or
    // no volume): the value is the louder side's, and Master and each output jack with a switch
    // for each side play only the sides asked above 0, as a codec's headphone amplifier mutes
    // each side of its own. Without such a switch the value is the left side's.
    const std::vector<snd_mixer_elem_t*> sideSwitches =
        SetsEachSide(mixer.Find(name)) ? std::vector<snd_mixer_elem_t*>() : JacksSwitchedBySide(mixer);
    if (sideSwitches.empty() || left == right)
        SetElementVolume(mixer, ossName, name, left, right);
    else
        SetElementVolume(mixer, ossName, name, std::max(left, right), std::max(left, right));
    OpenOutputJacks(mixer, device, name, saved);
    for (snd_mixer_elem_t* jack : sideSwitches) {
        int on[2] = {left > 0 ? 1 : 0, right > 0 ? 1 : 0};
        if (left == right) {
            // One level for both again: a side a one-sided level switched off plays again; a
            // switch whose sides agree is the mute's, left as it is.
            int was[2] = {0, 0};
            AlsaPlayback().getSwitch(jack, SND_MIXER_SCHN_FRONT_LEFT, &was[0]);
            AlsaPlayback().getSwitch(jack, SND_MIXER_SCHN_FRONT_RIGHT, &was[1]);
            if (was[0] == was[1]) continue;
            on[0] = on[1] = 1;
        }
        saved.Keep(jack);
        NoteTouched(device, "vol", snd_mixer_selem_get_name(jack), " (its switch for each side)");
        AlsaPlayback().setSwitch(jack, SND_MIXER_SCHN_FRONT_LEFT, on[0]);
        AlsaPlayback().setSwitch(jack, SND_MIXER_SCHN_FRONT_RIGHT, on[1]);
    }
}

bool AlsaMixer::NoteInputLevel(const std::string& ossName, int word) {
    if (!IsAlsaInputChannel(ossName)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    requestedInputLevels[ossName] = word;
    return ossName == selectedInput;
}

void AlsaMixer::SetElementVolume(const AlsaMixerHandle& mixer, const std::string& ossName, const std::string& name,
                                 int left, int right) {
    snd_mixer_elem_t* elem = mixer.Find(name);
    if (!elem) return SkipLine(device, ossName, name.empty() ? AlsaInputWord(ossName) + " input" : name);
    saved.Keep(elem);
    bool reported = false;
    for (const AlsaDirection& direction : alsaDirections) {
        if (!direction.hasVolume(elem)) continue;
        RawLevel raw = WriteLevel(direction, elem, left, right);
        // GetVolume reads the first direction back (ReadLevel), so that is the one to recall.
        if (!reported) Written().Remember(device + "/" + name, raw, levelword::Of(left, right));
        reported = true;
    }
}

void AlsaMixer::SetRecordingGain(const AlsaMixerHandle& mixer, const std::string& inputName, int left, int right) {
    snd_mixer_elem_t* adc = mixer.Find(captureMaster);
    if (!adc || !AlsaCapture().hasVolume(adc)) return;
    // An input with a capture volume of its own is set there; the ADC after it then passes it
    // at full level.
    snd_mixer_elem_t* input = mixer.Find(inputName);
    if (input && input != adc && AlsaCapture().hasVolume(input)) left = right = fullPercent;
    saved.Keep(adc);
    NoteTouched(device, "rec", captureMaster, " (the ADC of the recording)");
    WriteLevel(AlsaCapture(), adc, left, right);
}

int AlsaMixer::GetVolume(const std::string& ossName) {
    AlsaMixerHandle mixer(device);
    NoteWhenWithoutMixer(mixer);
    const std::string name = LevelElementFor(mixer, ossName);
    snd_mixer_elem_t* elem = mixer.Find(name);
    if (!elem) {
        SkipLine(device, ossName, name.empty() ? AlsaInputWord(ossName) + " input" : name);
        return 0;
    }
    RawLevel raw;
    long minimum = 0, maximum = 0;
    if (!ReadLevel(elem, raw, minimum, maximum)) return 0;
    int word = 0;
    if (Written().Recall(device + "/" + name, raw, word)) return word;
    return levelword::Of(RawToPercent(raw.left, minimum, maximum), RawToPercent(raw.right, minimum, maximum));
}

void AlsaMixer::SelectLine(const std::string& ossName) {
    AlsaMixerHandle mixer(device);
    NoteWhenWithoutMixer(mixer);
    if (!mixer.IsOpen()) return SkipLine(device, ossName, AlsaElementName(ossName) + " (recording source)");
    const std::string name = ElementFor(mixer, ossName);
    if (name.empty() && IsAlsaInputChannel(ossName) && !kernelCard) {
        // A sound server's control: what its device records is the server's choice.
        const std::string fixed = AlsaElementName(ossName);
        SkipLine(device, ossName, fixed + " (recording source)");
        TellOnce(device,
                 "no mixer control selects \"" + fixed + "\" for recording: it records what the device records");
        return EnableCapturePath(mixer, ossName, fixed);
    }
    if (name.empty() && IsAlsaInputChannel(ossName)) {
        // Recording whatever the card records instead would measure another input than the
        // test's: the recording refuses (CheckRecordingInput).
        SkipLine(device, ossName, AlsaInputWord(ossName) + " input (recording source)");
        std::lock_guard<std::mutex> lock(mutex);
        missingInput = ossName;
        selectedInput.clear();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        missingInput.clear();
    }
    snd_mixer_elem_t* elem = mixer.Find(name);
    if (SelectByList(mixer, name, saved)) {
        NoteTouched(device, ossName, AlsaSourceSelector(mixer), " (recording source \"" + name + "\")");
    } else if (elem && AlsaCapture().hasSwitch(elem) && name != captureMaster) {
        SelectBySwitches(mixer, elem, saved);
    } else if (!IsAlsaInputChannel(ossName)) {
        SkipLine(device, ossName, name + " (recording source)");
        TellOnce(device, "no mixer control selects \"" + name + "\" for recording: it records what the device records");
    }
    // Otherwise the codec's one capture path switches itself to the jack with a plug in it.
    EnableCapturePath(mixer, ossName, name);
}

void AlsaMixer::CheckRecordingInput() {
    std::string missing;
    {
        std::lock_guard<std::mutex> lock(mutex);
        missing = missingInput;
    }
    if (missing.empty()) return;
    AlsaCardIdentity card;
    const std::string cardName = DescribeAlsaControl(device, card) ? device + " (" + card.name + ")" : device;
    throw VokError("Recording input not on the sound card", AlsaInputWord(missing) + " input on " + cardName,
                   "its mixer has no " + AlsaInputWord(missing) +
                       " input to select, so the test would measure another input than its own");
}

void AlsaMixer::EnableCapturePath(const AlsaMixerHandle& mixer, const std::string& ossName, const std::string& name) {
    int level = -1;
    {
        std::lock_guard<std::mutex> lock(mutex);
        selectedInput = ossName;
        auto requested = requestedInputLevels.find(ossName);
        if (requested != requestedInputLevels.end()) level = requested->second;
    }
    BoostOff(mixer, name, saved);
    snd_mixer_elem_t* adc = mixer.Find(captureMaster);
    if (!adc) return;
    saved.Keep(adc);
    if (AlsaCapture().hasSwitch(adc)) AlsaCapture().setSwitchAll(adc, 1);
    if (level >= 0) SetRecordingGain(mixer, name, levelword::Left(level), levelword::Right(level));
}

void AlsaMixer::SetMute(const std::string& ossName, bool mute) {
    AlsaMixerHandle mixer(device);
    NoteWhenWithoutMixer(mixer);
    const std::string name = ElementFor(mixer, ossName);
    snd_mixer_elem_t* elem = mixer.Find(name);
    if (ossName == "vol" && !mute && mixer.IsOpen()) OpenOutputJacks(mixer, device, name, saved);
    if (!elem || !AlsaPlayback().hasSwitch(elem)) return SkipLine(device, ossName, name + " (switch)");
    saved.Keep(elem);
    AlsaPlayback().setSwitchAll(elem, mute ? 0 : 1);
}

void AlsaMixer::SetInputMute(const std::string& ossName, bool mute) {
    AlsaMixerHandle mixer(device);
    NoteWhenWithoutMixer(mixer);
    const std::string name = LevelElementFor(mixer, ossName);
    snd_mixer_elem_t* elem = mixer.Find(name);
    if (!elem)
        return SkipLine(device, ossName, (name.empty() ? AlsaInputWord(ossName) + " input" : name) + " (switch)");
    saved.Keep(elem);
    bool selected = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        selected = ossName == selectedInput;
    }
    const bool ownSwitch = AlsaCapture().hasSwitch(elem) && !snd_mixer_selem_has_capture_switch_exclusive(elem);
    if (mute && AlsaPlayback().hasSwitch(elem)) AlsaPlayback().setSwitchAll(elem, 0);
    if (!ownSwitch) return;
    if (mute && !selected) AlsaCapture().setSwitchAll(elem, 0);
    if (!mute && selected) AlsaCapture().setSwitchAll(elem, 1);
}

void AlsaMixer::BeginRun() { saved.BeginRun(); }

void AlsaMixer::EndRun() {
    if (!saved.EndRun(device)) return;
    std::lock_guard<std::mutex> lock(mutex);
    selectedInput.clear();
    missingInput.clear();
    requestedInputLevels.clear();
}
