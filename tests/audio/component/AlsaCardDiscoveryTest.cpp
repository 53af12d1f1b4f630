// Sound card discovery on machines whose cards are ALSA cards: which card, which name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "audio/component/SoundCardDiscovery.h"
#include "audio/hardware/SoundCard.h"
#include "device/DeviceSet.h"
#include "tests/harness/BenchFixture.h"
#include "simulator/machine/PciDump.h"
#include "simulator/machine/SimulatedAudioPc.h"

using testing::Contains;
using testing::HasSubstr;

namespace {

struct CardRow {
    const char* label;
    std::vector<std::pair<std::string, std::string>> cards;  // PCI address ("" off the bus), mixer name
    std::string cardName;                                    // the card's short name, for all cards
    int chosen;                                              // -1: no sound card
    std::string description;
};

void PrintTo(const CardRow& row, std::ostream* out) { *out << row.label; }

class AlsaCardDiscovery : public BenchFixture, public testing::WithParamInterface<CardRow> {
protected:
    void TearDown() override {
        for (Device* device : devices) delete device;
    }
    DeviceSet devices;
};

// The PCI scan finds the audio function at 00:1f.3.
const CardRow cardRows[] = {
    {"the card on the scanned function",
     {{"0000:00:1b.0", "Other Codec"}, {"0000:00:1f.3", "Bench Codec"}},
     "HDA",
     1,
     "Bench Codec"},
    {"card 0 when none is on it", {{"0000:00:1b.0", "First Codec"}, {"", "USB Codec"}}, "HDA", 0, "First Codec"},
    {"the card name without a mixer name", {{"0000:00:1f.3", ""}}, "Bench HDA", 0, "Bench HDA"},
    {"the PCI name for an Unknown mixer", {{"0000:00:1f.3", "Unknown Codec"}}, "HDA", 0, "<pci>"},
    {"no card, no sound card", {}, "", -1, ""},
};

}  // namespace

TEST_P(AlsaCardDiscovery, NamesAndKeepsTheChosenCard) {
    const CardRow& row = GetParam();
    PciDump pci({simulatedaudiopc::AudioFunction()});
    std::vector<FakeAlsaControl*> controls;
    for (std::size_t i = 0; i < row.cards.size(); ++i) {
        FakeAlsaCard card = FakeAlsaCard::Typical(FakeCaptureLayout::PerInputSwitches);
        card.mixerName = row.cards[i].second;
        card.name = row.cardName;
        controls.push_back(&AddAlsaCard(card, static_cast<int>(i), row.cards[i].first));
    }
    BenchDebugLog& debug = CaptureDebugOutput();
    IdentifySoundCards(devices);
    if (row.chosen < 0) {
        EXPECT_TRUE(devices.empty());
        return;
    }
    ASSERT_EQ(devices.size(), 1u);
    auto* card = dynamic_cast<SoundCard*>(*devices.begin());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetAlsaCard(), row.chosen);
    if (row.description == "<pci>") {
        EXPECT_THAT(card->GetDescription(), testing::Not(HasSubstr("Unknown")));
        EXPECT_FALSE(card->GetDescription().empty());
    } else {
        EXPECT_EQ(card->GetDescription(), row.description);
    }
    // The scan's function stays the card's location, whichever card names it.
    EXPECT_TRUE(card->IsPciLocationKnown());
    EXPECT_EQ(card->GetDeviceNumber(), 0x1f);
    EXPECT_EQ(card->GetFunction(), 3);
    EXPECT_THAT(debug.Lines(), Contains(HasSubstr("sound card path: alsa (hw:" + std::to_string(row.chosen) + ")")));
}

INSTANTIATE_TEST_SUITE_P(Machines, AlsaCardDiscovery, testing::ValuesIn(cardRows));

namespace {

class SoundCardInterface : public BenchFixture {
protected:
    void TearDown() override {
        for (Device* device : devices) delete device;
        BenchFixture::TearDown();
    }
    DeviceSet devices;
};

}  // namespace

// The interface is chosen when the card is found: a mixer device appearing later (the OSS
// emulation loaded in the middle of a run) changes neither the card nor its copies.
TEST_F(SoundCardInterface, StaysWhatDiscoveryChoseForTheCardAndItsCopies) {
    PciDump pci({simulatedaudiopc::AudioFunction()});
    FakeAlsaControl& control =
        AddAlsaCard(FakeAlsaCard::Typical(FakeCaptureLayout::PerInputSwitches), 0, "0000:00:1f.3");
    IdentifySoundCards(devices);
    ASSERT_EQ(devices.size(), 1u);
    auto* found = dynamic_cast<SoundCard*>(*devices.begin());
    ASSERT_NE(found, nullptr);
    SoundCard copy(*found);
    FakeMixer& mixer = AddMixer();
    control.ClearWrites();
    for (SoundCard* card : {found, &copy}) card->SetOutputVolume(SoundCard::Master, 40);
    EXPECT_THAT(mixer.Writes(), testing::IsEmpty()) << "the OSS mixer that appeared later is not used";
    EXPECT_FALSE(control.Writes().empty()) << "the ALSA card discovery chose is";
    // A card without a choice of its own (as read back from a file) chooses at its first use.
    SoundCard readBack;
    readBack.SetOutputVolume(SoundCard::Master, 40);
    EXPECT_FALSE(mixer.Writes().empty());
}
