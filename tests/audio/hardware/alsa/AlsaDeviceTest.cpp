/*
 * Checks two decisions made before an ALSA device is opened: which PCM and mixer control names
 * belong together, and at which rate to run the device. Both are tables of rows fed to functions
 * that work on names and numbers, so no sound card is needed. AlsaDevice is built either from a
 * name the operator gave or from a card number, and only the second way brings a shared device to
 * fall back on.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/hardware/alsa/AlsaDevice.h"
#include "audio/hardware/alsa/AlsaRateChoice.h"

namespace {

struct NamedRow {
    const char* name;
    const char* control;
    // It is -1 unless the name gives the card as a number. "plughw:CARD=Headset" is on a kernel
    // card and still has -1, while "plughw:CARD=1,DEV=0" has 1.
    int cardIndex;
    // A kernel card's device, whose control comes with the card.
    bool onKernelCard;
};

// A device on a kernel card reaches its mixer through that card; a server's or a plugin's
// device through itself.
const NamedRow namedRows[] = {
    {"default", "default", -1, false},
    {"pipewire", "pipewire", -1, false},
    {"pulse", "pulse", -1, false},
    {"hw:1", "hw:1", 1, true},
    {"hw:1,0", "hw:1", 1, true},
    {"plughw:2,0", "hw:2", 2, true},
    {"plughw:CARD=Headset", "hw:CARD=Headset", -1, true},
    {"plughw:CARD=1,DEV=0", "hw:CARD=1", 1, true},
    {"sysdefault:CARD=PCH", "hw:CARD=PCH", -1, true},
    {"front:CARD=PCH,DEV=0", "hw:CARD=PCH", -1, true},
    {"dmix:CARD=0", "hw:CARD=0", 0, true},
    {"bluealsa:DEV=00:11:22:33:44:55", "bluealsa:DEV=00:11:22:33:44:55", -1, false},
    {"hw:", "hw:", -1, false},
};

}  // namespace

TEST(AlsaDevice, ANamedDeviceIsUsedAsItIsWithTheControlOfItsCard) {
    // Taking "plughw:2,0" as an example, the PCM name stays as given, the control becomes "hw:2"
    // and the index 2. A bare "hw:" names no card and so is its own control.
    for (const NamedRow& row : namedRows) {
        AlsaDevice device = AlsaDevice::Named(row.name);
        EXPECT_EQ(device.pcm, row.name);
        EXPECT_EQ(device.control, row.control) << row.name;
        EXPECT_EQ(device.cardIndex, row.cardIndex) << row.name;
        EXPECT_EQ(device.onKernelCard, row.onKernelCard) << row.name;
        EXPECT_TRUE(device.sharedPcm.empty()) << row.name << ": the operator's choice has no fallback";
        EXPECT_TRUE(device.named);
    }
}

TEST(AlsaDevice, ACardFoundByDiscoveryFallsBackToTheSharedDevice) {
    AlsaDevice device = AlsaDevice::OfCard(3);
    EXPECT_EQ(device.control, "hw:3");
    EXPECT_EQ(device.pcm, "plughw:3,0");
    EXPECT_EQ(device.sharedPcm, "default");
    EXPECT_EQ(device.cardIndex, 3);
    EXPECT_TRUE(device.onKernelCard);
    EXPECT_FALSE(device.named);
}

namespace {

struct RateRow {
    const char* what;
    std::set<unsigned int> offered;
    unsigned int soundRate;
    bool canConvert;
    // 0 means that no offered rate will do.
    unsigned int chosen;
};

const unsigned int anyRate = 0;  // a sound server: every rate is granted

// With a converter the order is 48000, 44100, the sound's own rate, then a faster rate before a
// slower one. That is why {22050, 96000} gives 22050 but {32000, 96000} gives 96000. Without a
// converter only the sound's own rate counts, and the floor of 22050 Hz holds in both cases.
const RateRow rateRows[] = {
    {"a server grants anything: its own rate, not the sound's", {anyRate}, 22050, true, 48000},
    {"HDA codec", {44100, 48000, 96000}, 22050, true, 48000},
    {"a card never goes below 22050 Hz, whatever it offers first", {8000, 16000, 44100, 48000}, 22050, true, 48000},
    {"CD rate only", {8000, 16000, 44100}, 22050, true, 44100},
    {"the sound's own rate when 48000 and 44100 are missing", {22050, 96000}, 22050, true, 22050},
    {"a faster rate before a slower one", {32000, 96000}, 22050, true, 96000},
    {"nothing fast enough", {8000, 11025, 16000}, 22050, true, 0},
    {"without a converter: the sound's own rate", {22050, 44100, 48000}, 22050, false, 22050},
    {"without a converter and without the rate", {44100, 48000}, 22050, false, 0},
    {"a sound slower than the limit is never played at its own rate", {16000}, 16000, false, 0},
};

}  // namespace

TEST(AlsaRateChoice, PrefersTheDevicesOwnRatesAndNeverGoesBelow22050) {
    for (const RateRow& row : rateRows) {
        // The chooser asks about one rate at a time instead of receiving a list. The marker 0 in a
        // row's set makes the answer yes for whatever rate is asked.
        auto offered = [&](unsigned int rate) { return row.offered.count(anyRate) > 0 || row.offered.count(rate) > 0; };
        EXPECT_EQ(ChooseDeviceRate(offered, row.soundRate, row.canConvert), row.chosen) << row.what;
    }
}
