#include "simulator/alsa/AmixerLayout.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

#include "simulator/machine/BenchPaths.h"

namespace {

struct Limits {
    long minimum = 0;
    long maximum = 0;
    bool given = false;
};

// One "Simple mixer control" block as amixer printed it.
struct Block {
    std::string name;
    int index = 0;
    int line = 0;
    std::set<std::string> capabilities;
    std::vector<std::string> playbackChannels;
    std::vector<std::string> captureChannels;
    Limits playback, capture, bare;
    std::vector<std::pair<std::string, std::string>> channelLines;  // "Front Left", what follows
    std::vector<std::string> items;
    std::vector<std::string> chosenItems;  // Item0, Item1
    bool Has(const char* capability) const { return capabilities.count(capability) != 0; }
};

class LayoutReader {
public:
    LayoutReader(const std::string& source) : source(source) {}
    AmixerLayout Read(std::istream& in);

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error(source + ":" + std::to_string(lineNumber) + ": " + why);
    }
    void TakeCodec(const std::string& name);
    void StartBlock(const std::string& line);
    void TakeDetail(const std::string& line);
    void TakeLimits(const std::string& text);
    void FinishBlock();
    void FinishCard();

    std::string source;
    int lineNumber = 0;
    std::string codec;
    bool analogCodec = false;
    bool inBlock = false;
    Block block;
    FakeAlsaCard card;
    std::set<std::pair<std::string, int>> seen;
    AmixerLayout layout;
};

std::string Trimmed(const std::string& text) {
    std::string::size_type first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The text's words, split at blanks.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string::size_type at = text.find_first_not_of(" \t\r");
    while (at != std::string::npos) {
        const std::string::size_type end = text.find_first_of(" \t\r", at);
        words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : text.find_first_not_of(" \t\r", end);
    }
    return words;
}

// A dump lists every codec on the machine's HDA link, each named as the kernel names it: its
// maker and its part ("Realtek ALC269VB"), a maker the kernel does not know by the four hex
// digits of its vendor id ("Generic 11c1 ID 1040"), a part it does not know by "ID" and the
// part's hex digits ("Conexant ID 2c06"). Only an audio codec with analog jacks holds the
// card's mixer; on the same link may also be
// - display audio, which carries sound to a monitor: a codec named for HDMI or DisplayPort, the
//   first ones of Intel's chipsets (named by their device, "G45 DEVCTG"), and any codec of a
//   maker of graphics (Intel 8086, Nvidia 10de, ATI/AMD 1002, Silicon Image 1095), whose HDA
//   codecs are all display audio;
// - a modem: Silicon Labs' line interfaces (Si3054, Si3055), whichever maker's id they carry;
//   any codec of Agere/LSI (11c1), Motorola (1057), Smart Link (163c) or Silicon Labs (1543),
//   which made HDA modems only; Conexant's soft modems, its parts 2000 to 2fff (its audio
//   codecs have other numbers: 5045 and up).
bool IsAnalogCodec(const std::string& codec) {
    const std::string lower = Lower(codec);
    const std::vector<std::string> words = WordsOf(lower);
    if (words.empty()) return true;
    for (const std::string& word : words) {
        if (word == "hdmi" || word == "hdmi/dp" || word == "displayport" || word.rfind("si305", 0) == 0) return false;
        if (word.size() > 3 && word.compare(word.size() - 3, 3, "/dp") == 0) return false;
    }
    if (lower.find("g45 dev") != std::string::npos) return false;
    const bool generic = words[0] == "generic" && words.size() > 1;
    const std::string maker = generic ? words[1] : words[0];
    static const std::set<std::string> displayOrModemOnly = {"intel", "8086",     "nvidia", "10de",  "ati",
                                                             "amd",   "1002",     "1095",   "agere", "lsi",
                                                             "11c1",  "motorola", "1057",   "163c",  "1543"};
    if (displayOrModemOnly.count(maker)) return false;
    if (maker == "conexant" || maker == "14f1") {
        // "ID 2c06": the part's number in hex.
        auto id = std::find(words.begin(), words.end(), "id");
        if (id != words.end() && std::next(id) != words.end()) {
            const std::string& part = *std::next(id);
            char* end = nullptr;
            const unsigned long number = std::strtoul(part.c_str(), &end, 16);
            if (end && *end == '\0' && number >= 0x2000 && number <= 0x2fff) return false;
        }
    }
    return true;
}

// "Front Left - Front Right" -> the two channel names; "Mono" -> one.
std::vector<std::string> ChannelNames(const std::string& text) {
    std::vector<std::string> names;
    std::string::size_type begin = 0;
    while (true) {
        std::string::size_type dash = text.find(" - ", begin);
        names.push_back(Trimmed(text.substr(begin, dash == std::string::npos ? std::string::npos : dash - begin)));
        if (dash == std::string::npos) return names;
        begin = dash + 3;
    }
}

// The quoted texts of an "Items:" or "Item0:" line, in order.
std::vector<std::string> QuotedTexts(const std::string& text) {
    std::vector<std::string> texts;
    std::string::size_type open = text.find('\'');
    while (open != std::string::npos) {
        std::string::size_type close = text.find('\'', open + 1);
        // An item may hold an apostrophe of its own: it ends where a quote is followed by a
        // blank or the line's end.
        while (close != std::string::npos && close + 1 < text.size() && text[close + 1] != ' ')
            close = text.find('\'', close + 1);
        if (close == std::string::npos) break;
        texts.push_back(text.substr(open + 1, close - open - 1));
        open = text.find('\'', close + 1);
    }
    return texts;
}

// The part of a channel line that tells of one direction: "Playback 37 [58%] [on]" for
// "Playback"; the whole line for a block without directions.
std::string DirectionPart(const std::string& text, const char* direction) {
    if (!direction) return text;
    std::string::size_type start = text.find(direction);
    if (start == std::string::npos) return "";
    start += std::string(direction).size();
    std::string::size_type end = text.find(std::string(direction) == "Playback" ? "Capture" : "Playback", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool ReadLevel(const std::string& part, long* level) {
    for (const std::string& word : WordsOf(part)) {
        if (word[0] == '[') continue;
        try {
            std::size_t used = 0;
            *level = std::stol(word, &used);
            return used == word.size();
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

bool ReadSwitch(const std::string& part, long* on) {
    if (part.find("[on]") != std::string::npos) return *on = 1, true;
    if (part.find("[off]") != std::string::npos) return *on = 0, true;
    return false;
}

class ElementMaker {
public:
    explicit ElementMaker(const Block& block) : block(block) {}

    void AddTo(FakeAlsaCard& card) const {
        if (!block.items.empty()) card.elements.push_back(Enumerated());
        AddValue(card, "pvolume", "pvolume-joined", " Playback Volume", "Playback", block.playbackChannels, false);
        AddValue(card, "pswitch", "pswitch-joined", " Playback Switch", "Playback", block.playbackChannels, true);
        AddValue(card, "cvolume", "cvolume-joined", " Capture Volume", "Capture", block.captureChannels, false);
        AddValue(card, "cswitch", "cswitch-joined", " Capture Switch", "Capture", block.captureChannels, true);
        const std::vector<std::string>& either =
            block.playbackChannels.empty() ? block.captureChannels : block.playbackChannels;
        AddValue(card, "volume", "volume-joined", " Volume", nullptr, either, false);
        AddValue(card, "switch", "switch-joined", " Switch", nullptr, either, true);
    }

private:
    FakeAlsaElement Enumerated() const {
        FakeAlsaElement element;
        element.name = block.name;
        element.index = block.index;
        element.kind = FakeAlsaElement::Kind::Enumerated;
        element.items = block.items;
        element.maximum = static_cast<long>(block.items.size()) - 1;
        element.channels = std::max<int>(1, static_cast<int>(block.chosenItems.size()));
        for (int channel = 0; channel < element.channels; ++channel) {
            std::string chosen = channel < static_cast<int>(block.chosenItems.size()) ? block.chosenItems[channel] : "";
            auto found = std::find(block.items.begin(), block.items.end(), chosen);
            element.values.push_back(found == block.items.end() ? 0 : found - block.items.begin());
        }
        return element;
    }

    void AddValue(FakeAlsaCard& card, const char* capability, const char* joined, const char* suffix,
                  const char* direction, const std::vector<std::string>& channels, bool isSwitch) const {
        if (!block.Has(capability)) return;
        FakeAlsaElement element;
        element.name = ControlName(suffix);
        element.index = block.index;
        element.kind = isSwitch ? FakeAlsaElement::Kind::Boolean : FakeAlsaElement::Kind::Integer;
        const Limits& limits = LimitsOf(direction);
        element.minimum = isSwitch ? 0 : limits.minimum;
        element.maximum = isSwitch ? 1 : limits.maximum;
        std::vector<std::string> names = channels.empty() ? std::vector<std::string>{"Mono"} : channels;
        if (block.Has(joined)) names.resize(1);
        element.channels = static_cast<int>(names.size());
        for (const std::string& channel : names)
            element.values.push_back(ValueOf(channel, direction, isSwitch, element));
        card.elements.push_back(element);
    }

    // The ADC's own controls are "Capture Volume" and "Capture Switch" (alsa-lib shows them as
    // 'Capture'), not "Capture Capture Volume".
    std::string ControlName(const char* suffix) const {
        const std::string capture = " Capture ";
        if (block.name == "Capture" && std::string(suffix).rfind(capture, 0) == 0)
            return block.name + (suffix + capture.size() - 1);
        return block.name + suffix;
    }

    const Limits& LimitsOf(const char* direction) const {
        if (!direction) return block.bare.given ? block.bare : block.playback.given ? block.playback : block.capture;
        const Limits& own = std::string(direction) == "Playback" ? block.playback : block.capture;
        return own.given ? own : block.bare;
    }

    // A joined element's one value is on the channel line of its first channel, or on "Mono".
    long ValueOf(const std::string& channel, const char* direction, bool isSwitch,
                 const FakeAlsaElement& element) const {
        for (const std::string& wanted : {channel, std::string("Mono")}) {
            for (const auto& [name, text] : block.channelLines) {
                if (name != wanted) continue;
                long value = 0;
                std::string part = DirectionPart(text, direction);
                if (isSwitch ? ReadSwitch(part, &value) : ReadLevel(part, &value))
                    return std::clamp(value, element.minimum, element.maximum);
            }
        }
        return element.minimum;
    }

    const Block& block;
};

AmixerLayout LayoutReader::Read(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (StartsWith(line, "#")) {
            std::string comment = Trimmed(line.substr(1));
            if (StartsWith(comment, "Codec:")) TakeCodec(Trimmed(comment.substr(6)));
        } else if (StartsWith(line, "Simple mixer control '")) {
            StartBlock(line);
        } else if (!Trimmed(line).empty()) {
            if (!inBlock) Fail("a line outside any 'Simple mixer control' block");
            TakeDetail(Trimmed(line));
        }
    }
    FinishBlock();
    FinishCard();
    if (layout.cards.empty()) Fail("no 'Simple mixer control' block");
    return layout;
}

// The first analog codec names the card; without one, the first codec of any kind.
void LayoutReader::TakeCodec(const std::string& name) {
    if (analogCodec || name.empty()) return;
    if (IsAnalogCodec(name)) {
        codec = name;
        analogCodec = true;
    } else if (codec.empty()) {
        codec = name;
    }
}

void LayoutReader::StartBlock(const std::string& line) {
    FinishBlock();
    std::string::size_type open = line.find('\'');
    std::string::size_type close = line.rfind("',");
    if (close == std::string::npos || close <= open) Fail("a control without its index");
    block = Block();
    block.name = line.substr(open + 1, close - open - 1);
    try {
        block.index = std::stoi(line.substr(close + 2));
    } catch (const std::exception&) {
        Fail("a control whose index is no number");
    }
    block.line = lineNumber;
    inBlock = true;
    // The same control again: the dump's next card begins.
    if (!seen.insert({block.name, block.index}).second) {
        FinishCard();
        seen.insert({block.name, block.index});
    }
}

void LayoutReader::TakeDetail(const std::string& line) {
    std::string::size_type colon = line.find(':');
    if (colon == std::string::npos) Fail("a line without ':'");
    std::string key = line.substr(0, colon);
    std::string value = Trimmed(line.substr(colon + 1));
    if (key == "Capabilities") {
        for (const std::string& word : WordsOf(value)) block.capabilities.insert(word);
    } else if (key == "Playback channels") {
        block.playbackChannels = ChannelNames(value);
    } else if (key == "Capture channels") {
        block.captureChannels = ChannelNames(value);
    } else if (key == "Limits") {
        TakeLimits(value);
    } else if (key == "Items") {
        block.items = QuotedTexts(value);
    } else if (StartsWith(key, "Item")) {
        std::vector<std::string> chosen = QuotedTexts(value);
        if (!chosen.empty()) block.chosenItems.push_back(chosen.front());
    } else if (key != "Capture exclusive group") {
        block.channelLines.emplace_back(key, value);
    }
}

void LayoutReader::TakeLimits(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    Limits* target = &block.bare;
    while (words >> word) {
        if (word == "Playback")
            target = &block.playback;
        else if (word == "Capture")
            target = &block.capture;
        else {
            std::string dash, upper;
            if (!(words >> dash >> upper) || dash != "-") Fail("limits that are not 'MIN - MAX'");
            try {
                target->minimum = std::stol(word);
                target->maximum = std::stol(upper);
            } catch (const std::exception&) {
                Fail("limits that are no numbers");
            }
            target->given = true;
        }
    }
}

void LayoutReader::FinishBlock() {
    if (!inBlock) return;
    inBlock = false;
    ElementMaker(block).AddTo(card);
}

void LayoutReader::FinishCard() {
    if (card.elements.empty()) return;
    // An HDA controller as the kernel names it; the codec's name is the card's mixer name.
    card.id = layout.cards.empty() ? "Intel" : "Generic";
    card.driver = "HDA-Intel";
    card.name = "HDA Intel";
    card.longName = "HDA Intel at 0xf7f00000 irq 16";
    card.mixerName = codec.empty() ? "Realtek Generic" : codec;
    card.gainModel = FakeGainModel::Codec;
    layout.cards.push_back(card);
    card = FakeAlsaCard();
    card.elements.clear();
    seen.clear();
}

}  // namespace

AmixerLayout AmixerLayout::OfFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the mixer layout " + path);
    // Read whole, then line by line from memory: the corpus is read at every test program's start.
    std::ostringstream text;
    text << in.rdbuf();
    std::istringstream lines(text.str());
    return LayoutReader(path).Read(lines);
}

AmixerLayout AmixerLayout::OfText(const std::string& text, const std::string& source) {
    std::istringstream in(text);
    return LayoutReader(source).Read(in);
}

std::string MixerLayoutDirectory() {
    // RODADEV_MIXER_LAYOUTS names another folder; a clone made elsewhere than beside the shared
    // data (a CI's) still finds the workplace's copy.
    const char* chosen = std::getenv("RODADEV_MIXER_LAYOUTS");
    const std::string candidates[] = {chosen ? chosen : "", SourceDirectory() + "/../shared/data/mixer-layouts",
                                      "/work/shared/data/mixer-layouts"};
    struct stat status {};
    for (const std::string& candidate : candidates)
        if (!candidate.empty() && stat(candidate.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return candidate;
    return "";
}

std::vector<std::string> MixerLayoutFiles() {
    std::vector<std::string> files;
    std::string directory = MixerLayoutDirectory();
    if (directory.empty()) return files;
    DIR* folder = opendir(directory.c_str());
    if (!folder) return files;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) files.push_back(directory + "/" + name);
    }
    closedir(folder);
    std::sort(files.begin(), files.end());
    return files;
}
