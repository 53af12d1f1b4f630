/*
 * Checks how the text of a mixer dump becomes cards of separate elements, each with a name, index,
 * range and values per channel, and how each card gets its name from the codec lines. Short texts
 * held in the code go through OfText and have their outcome spelled out to the number or to a
 * piece of the error message. The machines' dump files go through OfFile, where the expected
 * result is worked out from the file's name and codec lines or is a general rule about elements.
 * The tests that need those files are skipped when none are found. What the tests share is
 * constant, so they can run in any order.
 */
#include "simulator/alsa/AmixerLayout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Front Mic has different numbers and switches left and right, and opposite switches for playback
// and capture, so mixing up channels or directions changes an expected value. The text ends in a
// line break because another test appends a further block to it.
const char* const laptop = R"(# mixer layout of a real machine
# Codec: IDT 92HD71B7X
Simple mixer control 'Master',0
  Capabilities: pvolume pvolume-joined pswitch pswitch-joined penum
  Playback channels: Mono
  Limits: Playback 0 - 64
  Mono: Playback 37 [58%] [-20.25dB] [on]
Simple mixer control 'Front Mic',0
  Capabilities: pvolume cvolume pswitch cswitch cswitch-exclusive penum
  Capture exclusive group: 0
  Playback channels: Front Left - Front Right
  Capture channels: Front Left - Front Right
  Limits: Playback 0 - 31 Capture -12 - 15
  Front Left: Playback 3 [10%] [on] Capture 9 [60%] [off]
  Front Right: Playback 4 [13%] [off] Capture 10 [66%] [on]
Simple mixer control 'Mic Boost',0
  Capabilities: volume
  Playback channels: Front Left - Front Right
  Capture channels: Front Left - Front Right
  Limits: 0 - 3
  Front Left: 2 [67%] [20.00dB]
  Front Right: 2 [67%] [20.00dB]
Simple mixer control 'Input Source',1
  Capabilities: cenum
  Items: 'Mic' 'Internal Mic' 'Dock Mic'
  Item0: 'Dock Mic'
)";

// The result refers into the card, so the card must outlive it. The index counts as part of the
// identity: a lookup of "Input Source" with the default 0 finds nothing in the laptop text, whose
// block has index 1.
const FakeAlsaElement& Element(const FakeAlsaCard& card, const std::string& name, int index = 0) {
    for (const FakeAlsaElement& element : card.elements)
        if (element.name == name && element.index == index) return element;
    // Throwing makes a missing element fail the test by name, where a null or empty result would
    // need a check at each call.
    throw std::runtime_error("no element " + name);
}

TEST(AmixerLayout, MakesTheElementsAlsaLibReadsEachBlockFrom) {
    AmixerLayout layout = AmixerLayout::OfText(laptop, "laptop");
    // Stops the test here if the count is wrong, since the next line indexes the vector without a
    // check.
    ASSERT_EQ(layout.cards.size(), 1u);
    const FakeAlsaCard& card = layout.cards[0];
    EXPECT_EQ(card.mixerName, "IDT 92HD71B7X");
    // Four blocks give eight elements: two for Master, four for Front Mic (volume and switch in
    // both directions), and one each for the boost and the input source.
    EXPECT_EQ(card.elements.size(), 8u);

    const FakeAlsaElement& master = Element(card, "Master Playback Volume");
    EXPECT_EQ(master.channels, 1);
    EXPECT_EQ(master.maximum, 64);
    // The raw step is kept, not the 58% or the decibels beside it; a mono line gives a single
    // value.
    EXPECT_EQ(master.values, std::vector<long>{37});
    EXPECT_EQ(Element(card, "Master Playback Switch").values, std::vector<long>{1});

    // Both directions on one line, each with its own range and switch.
    EXPECT_EQ(Element(card, "Front Mic Playback Volume").values, (std::vector<long>{3, 4}));
    EXPECT_EQ(Element(card, "Front Mic Playback Switch").values, (std::vector<long>{1, 0}));
    const FakeAlsaElement& capture = Element(card, "Front Mic Capture Volume");
    // The limits "-12 - 15" use the same character as sign and as separator. The minimum stays
    // negative and the values 9 and 10 are not shifted to start at zero.
    EXPECT_EQ(capture.minimum, -12);
    EXPECT_EQ(capture.maximum, 15);
    EXPECT_EQ(capture.values, (std::vector<long>{9, 10}));
    EXPECT_EQ(Element(card, "Front Mic Capture Switch").values, (std::vector<long>{0, 1}));

    // A volume without a direction, and an enumeration of the second capture path.
    const FakeAlsaElement& boost = Element(card, "Mic Boost Volume");
    // Playback and capture channels are both listed in this block, yet it makes one element, with
    // neither direction in its name.
    EXPECT_EQ(boost.kind, FakeAlsaElement::Kind::Integer);
    EXPECT_EQ(boost.maximum, 3);
    EXPECT_EQ(boost.values, (std::vector<long>{2, 2}));
    const FakeAlsaElement& source = Element(card, "Input Source", 1);
    EXPECT_EQ(source.kind, FakeAlsaElement::Kind::Enumerated);
    EXPECT_EQ(source.items, (std::vector<std::string>{"Mic", "Internal Mic", "Dock Mic"}));
    // An enumeration's value is the zero-based position of the chosen item: 'Dock Mic' is third in
    // the list, so 2.
    EXPECT_EQ(source.values, std::vector<long>{2});
}

TEST(AmixerLayout, ASecondMasterBeginsTheDumpsSecondCard) {
    std::string twoCards = std::string(laptop) +
                           "Simple mixer control 'Master',0\n  Capabilities: pswitch\n"
                           "  Playback channels: Mono\n  Mono: Playback [off]\n";
    AmixerLayout layout = AmixerLayout::OfText(twoCards, "two cards");
    ASSERT_EQ(layout.cards.size(), 2u);
    // The appended block has a switch and no volume, hence one element; the first card's elements
    // must not carry over.
    EXPECT_EQ(layout.cards[1].elements.size(), 1u);
    EXPECT_EQ(Element(layout.cards[1], "Master Playback Switch").values, std::vector<long>{0});
}

TEST(AmixerLayout, TheAnalogCodecNamesTheCard) {
    // Each row pairs codec lines with the name expected from them. The position of a line does not
    // decide: the expected one stands first, second or third. A display codec is passed over
    // beside an audio codec but still names the card when it is alone.
    const std::pair<const char*, const char*> cases[] = {
        {"# Codec: ATI R6xx HDMI\n# Codec: IDT 92HD81B1C5\n", "IDT 92HD81B1C5"},
        {"# Codec: Realtek ALC269VB\n# Codec: Intel CougarPoint HDMI\n", "Realtek ALC269VB"},
        {"# Codec: Motorola Si3054\n# Codec: Nvidia GPU 14 HDMI/DP\n# Codec: Conexant CX20585\n", "Conexant CX20585"},
        {"# Codec: Intel Haswell HDMI\n", "Intel Haswell HDMI"},
        // Modems: Conexant's soft modems by their part's number, the makers of modems only,
        // Silicon Labs' line interface under another maker's id.
        {"# Codec: Conexant ID 2c06\n# Codec: IDT 92HD90BXX\n# Codec: Intel Cantiga HDMI\n", "IDT 92HD90BXX"},
        {"# Codec: Conexant ID 2bfa\n# Codec: SigmaTel STAC9200\n", "SigmaTel STAC9200"},
        {"# Codec: Conexant CX20561 (Hermosa)\n# Codec: Conexant ID 2c06\n", "Conexant CX20561 (Hermosa)"},
        {"# Codec: Motorola ID 3055\n# Codec: Realtek ALC660\n", "Realtek ALC660"},
        {"# Codec: Generic 11c1 ID 1040\n# Codec: Realtek ALC889\n", "Realtek ALC889"},
        {"# Codec: Generic 163c Si3054\n# Codec: Realtek ALC880\n", "Realtek ALC880"},
        // Display audio of a graphics maker, by an unknown part's number or an old name.
        {"# Codec: Generic 8086 ID 2802\n# Codec: IDT 92HD71B7X\n", "IDT 92HD71B7X"},
        {"# Codec: Generic 8086 INTEL G45 DEVELK\n# Codec: IDT 92HD73E1X5\n", "IDT 92HD73E1X5"},
        {"# Codec: Intel ID 2882\n# Codec: Realtek ALC662 rev3\n", "Realtek ALC662 rev3"},
        {"# Codec: Nvidia ID d\n# Codec: Realtek ALC680\n", "Realtek ALC680"},
        {"# Codec: ATI ID aa01\n# Codec: Realtek ALC665\n", "Realtek ALC665"},
        // An audio codec the kernel knows by number only is still the card's.
        {"# Codec: ATI R6xx HDMI\n# Codec: Conexant ID 50a1\n", "Conexant ID 50a1"},
        {"# Codec: Conexant CX20583 (Pebble HSF)\n# Codec: Intel Cantiga HDMI\n", "Conexant CX20583 (Pebble HSF)"},
    };
    for (const auto& [codecs, name] : cases) {
        // A control block is needed after the codec lines, because a text without one is refused.
        std::string text = std::string(codecs) + "Simple mixer control 'PCM',0\n  Capabilities: pvolume\n";
        EXPECT_EQ(AmixerLayout::OfText(text, "codecs").cards.at(0).mixerName, name) << codecs;
    }
}

TEST(AmixerLayout, RefusesWhatItCannotReadNamingTheLine) {
    // Each text goes with a piece of the message it must cause. Lines count from 1, so a fault in
    // the row under the control's heading is reported as ":2:"; the empty text has no line to
    // name.
    const std::pair<const char*, const char*> broken[] = {
        {"", "no 'Simple mixer control' block"},
        {"  Capabilities: pvolume\n", ":1: a line outside"},
        {"Simple mixer control 'Master'\n", ":1: a control without its index"},
        {"Simple mixer control 'Master',x\n", ":1: a control whose index"},
        {"Simple mixer control 'Master',0\n  Limits: Playback 0 64\n", ":2: limits that are not"},
        {"Simple mixer control 'Master',0\n  Limits: Playback a - b\n", ":2: limits that are no numbers"},
    };
    for (const auto& [text, why] : broken) {
        try {
            AmixerLayout::OfText(text, "bad");
            // Reached when the text was read without an error. It records the failure and lets the
            // loop go on to the next row.
            ADD_FAILURE() << "read: " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(why), std::string::npos) << error.what();
        }
    }
}

// Letters and digits only, lower case: "IDT 92HD87B1/3" is "idt92hd87b13".
std::string Squeezed(const std::string& text) {
    std::string squeezed;
    // The characters are taken as unsigned because isalnum and tolower are undefined for negative
    // values, which a plain char can hold.
    for (unsigned char c : text)
        if (std::isalnum(c)) squeezed += static_cast<char>(std::tolower(c));
    return squeezed;
}

// Most real machines' files are named for the machine's analog codec ("92hd90bxx-dell-...",
// "alc262-...", "cx20585-..."), whatever other codecs their dumps list first: where that name
// is the part of just one of the file's codec lines, that line names the card.
TEST(AmixerLayout, TheRealMachinesAreNamedByTheCodecTheirFilesAreNamedFor) {
    std::vector<std::string> files = MixerLayoutFiles();
    if (files.empty()) GTEST_SKIP() << "no mixer layouts on this machine (RODADEV_MIXER_LAYOUTS names them)";
    // Files that cannot be judged are skipped in the loop, so these counts prove at the end that
    // enough were compared.
    int named = 0, afterAnother = 0;
    for (const std::string& file : files) {
        const std::string base = file.substr(file.find_last_of('/') + 1);
        // A part has a number ("alc262"); "id-2c06-..." names no part.
        const std::string part = Squeezed(base.substr(0, base.find('-')));
        // Also keeps out an empty part, which would be found in every codec line.
        if (part.find_first_of("0123456789") == std::string::npos) continue;
        std::vector<std::string> codecs, matching;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("# Codec: ", 0) == 0) codecs.push_back(line.substr(9));
        for (const std::string& codec : codecs) {
            const std::string squeezed = Squeezed(codec);
            // Lets a file named with the maker's prefix match a codec line that has the number
            // without it. The digit required above means something is left after "idt" is cut off.
            const bool idt = part.rfind("idt", 0) == 0 && squeezed.find(part.substr(3)) != std::string::npos;
            if (squeezed.find(part) != std::string::npos || idt) matching.push_back(codec);
        }
        if (matching.size() != 1) continue;
        ++named;
        // Counts the files where simply taking the first codec line would give the wrong name.
        if (codecs.front() != matching.front()) ++afterAnother;
        EXPECT_EQ(AmixerLayout::OfFile(file).cards.at(0).mixerName, matching.front()) << file;
    }
    // Nearly every file is named so, and most list the graphics' or a modem's codec first.
    EXPECT_GE(named, 650);
    EXPECT_GE(afterAnother, 400);
}

// Every real machine's layout reads into cards whose elements are distinct and within their
// ranges, each card named by its codec.
TEST(AmixerLayout, ReadsEveryRealMachinesLayout) {
    std::vector<std::string> files = MixerLayoutFiles();
    if (files.empty()) GTEST_SKIP() << "no mixer layouts on this machine (RODADEV_MIXER_LAYOUTS names them)";
    // A lower bound, so that adding layouts does not break the test but a partly filled directory
    // does.
    EXPECT_GE(files.size(), 699u);
    for (const std::string& file : files) {
        AmixerLayout layout = AmixerLayout::OfFile(file);
        ASSERT_FALSE(layout.cards.empty()) << file;
        for (const FakeAlsaCard& card : layout.cards) {
            EXPECT_FALSE(card.mixerName.empty()) << file;
            // Begun afresh for each card: two cards of one dump may both have a Master, but one
            // card may not have the same name and index twice.
            std::set<std::pair<std::string, int>> names;
            for (const FakeAlsaElement& element : card.elements) {
                EXPECT_TRUE(names.insert({element.name, element.index}).second) << file << ": " << element.name;
                EXPECT_EQ(element.values.size(), static_cast<std::size_t>(element.channels)) << file;
                for (long value : element.values) {
                    // Switches and enumerations pass through here too, so their ranges must also
                    // cover their values, such as 0 and 1 for a switch.
                    EXPECT_GE(value, element.minimum) << file << ": " << element.name;
                    EXPECT_LE(value, element.maximum) << file << ": " << element.name;
                }
            }
        }
    }
}

}  // namespace
