// The fake control node against alsa-lib itself: what its PCM enumeration and its simple
// mixer make of each card layout, as they would of the kernel's answers.
#include <alsa/asoundlib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>
#include <string>
#include <vector>

#include "tests/harness/BenchFixture.h"
#include "simulator/alsa/AlsaMachineLayout.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

// A control handle of card `number`, closed with the object.
class Control {
public:
    // Opens in two steps so that a failure can be reported: the result goes into error and handle
    // stays null, which the destructor checks. A test must look at error before it calls Devices
    // or Info, since both pass handle on unchecked.
    explicit Control(int number) {
        const std::string name = "hw:" + std::to_string(number);
        error = snd_ctl_open(&handle, name.c_str(), 0);
    }
    ~Control() {
        // Null after a failed open, and then there is nothing to close.
        if (handle) snd_ctl_close(handle);
    }
    // A copy would hold the same handle, and the second destructor would close it again.
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Lends the handle; the object still closes it, so the pointer must not outlive the Control.
    snd_ctl_t* Get() const { return handle; }
    int error = 0;

    // The devices PCM_NEXT_DEVICE walks through from the start.
    std::vector<int> Devices() const {
        std::vector<int> devices;
        // alsa-lib takes -1 as "before the first device" and gives -1 back after the last, so an
        // HDMI card goes -1, 3, -1 and yields {3}. A negative result ends the walk as well, which
        // shows up as a shorter list and not as an error.
        int device = -1;
        while (snd_ctl_pcm_next_device(handle, &device) >= 0 && device >= 0) devices.push_back(device);
        return devices;
    }
    // snd_ctl_pcm_info's result for one device, subdevice and direction, and the record.
    int Info(int device, int subdevice, snd_pcm_stream_t stream, snd_pcm_info_t* info) const {
        // Device, subdevice and stream are the question; the call fills in the rest of the same
        // record. All three are set on each call because the caller reuses one record.
        snd_pcm_info_set_device(info, static_cast<unsigned int>(device));
        snd_pcm_info_set_subdevice(info, static_cast<unsigned int>(subdevice));
        snd_pcm_info_set_stream(info, stream);
        return snd_ctl_pcm_info(handle, info);
    }

private:
    snd_ctl_t* handle = nullptr;
};

// One card layout and what alsa-lib should report of it. The test also asks for device + 1, so a
// row needs a device number whose successor the card lacks.
struct PcmRow {
    const char* label;
    FakeAlsaCard card;
    std::vector<int> devices;
    int device;
    bool playback;
    bool capture;
    // Expected as the id and as the name of the PCM, in each direction the device has.
    const char* id;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PcmRow; without it a failing row is printed as raw bytes.
void PrintTo(const PcmRow& row, std::ostream* out) { *out << row.label; }

std::vector<PcmRow> PcmRows() {
    return {
        {"typical", FakeAlsaCard::Typical(FakeCaptureLayout::PerInputSwitches), {0}, 0, true, true, "Bench Analog"},
        {"hda-laptop", FakeAlsaCard::HdaLaptop(), {0}, 0, true, true, "ALC256 Analog"},
        {"usb-headset", FakeAlsaCard::UsbHeadset(), {0}, 0, true, true, "USB Audio"},
        {"hdmi", FakeAlsaCard::HdmiAudio(), {3}, 3, true, false, "HDMI 0"},
    };
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// beside the one the fixture already has.
class FakeAlsaControlPcm : public BenchFixture, public testing::WithParamInterface<PcmRow> {};

}  // namespace

TEST_P(FakeAlsaControlPcm, DescribesTheCardsPcmDevicesAsTheKernelDoes) {
    const PcmRow& row = GetParam();
    // Not zero, so that a card number left at its default in the record fails the comparison
    // below.
    constexpr int number = 2;
    FakeAlsaControl& fake = AddAlsaCard(row.card, number);
    // Opened after AddAlsaCard, since the node has to exist by then.
    Control control(number);
    ASSERT_EQ(control.error, 0) << snd_strerror(control.error);
    EXPECT_EQ(control.Devices(), row.devices);

    snd_pcm_info_t* info = nullptr;
    // Takes zeroed memory from the stack frame of this test, so there is nothing to free and the
    // record must not leave the function.
    snd_pcm_info_alloca(&info);
    const struct {
        snd_pcm_stream_t stream;
        bool present;
    } directions[] = {{SND_PCM_STREAM_PLAYBACK, row.playback}, {SND_PCM_STREAM_CAPTURE, row.capture}};
    for (const auto& direction : directions) {
        const int result = control.Info(row.device, 0, direction.stream, info);
        // A device without that direction has no substream for it: ENOENT, as the kernel says.
        ASSERT_EQ(result, direction.present ? 0 : -ENOENT) << snd_pcm_stream_name(direction.stream);
        // After ENOENT the record holds no answer, so its fields are not looked at.
        if (!direction.present) continue;
        EXPECT_EQ(snd_pcm_info_get_device(info), static_cast<unsigned int>(row.device));
        EXPECT_EQ(snd_pcm_info_get_stream(info), direction.stream);
        EXPECT_EQ(snd_pcm_info_get_card(info), number);
        EXPECT_STREQ(snd_pcm_info_get_id(info), row.id);
        EXPECT_STREQ(snd_pcm_info_get_name(info), row.id);
        EXPECT_STREQ(snd_pcm_info_get_subdevice_name(info), "subdevice #0");
        // One subdevice, and it is available because the test opens just the control node and no
        // PCM.
        EXPECT_EQ(snd_pcm_info_get_subdevices_count(info), 1u);
        EXPECT_EQ(snd_pcm_info_get_subdevices_avail(info), 1u);
    }
    // A device the card lacks and a second subdevice are not there at all.
    EXPECT_EQ(control.Info(row.device + 1, 0, SND_PCM_STREAM_PLAYBACK, info), -ENXIO);
    // Playback is asked because each row has it: a missing direction would answer ENOENT, so ENXIO
    // here can come from the device or subdevice number alone.
    EXPECT_EQ(control.Info(row.device, 1, SND_PCM_STREAM_PLAYBACK, info), -ENXIO);
    // Checked last, so that it covers the requests alsa-lib made for the calls above.
    EXPECT_THAT(fake.UnknownRequests(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, FakeAlsaControlPcm, testing::ValuesIn(PcmRows()),
                         [](const testing::TestParamInfo<PcmRow>& info) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name, so "hda-laptop" becomes "hda_laptop".
                             std::string name = info.param.label;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

namespace {

// The simple mixer alsa-lib makes of one card, closed with the object.
class SimpleMixer {
public:
    // The order matters: loading builds elements through the registered simple element class, and
    // needs an attached card to read. Each step runs if the one before succeeded, so error keeps
    // the first failure.
    explicit SimpleMixer(int number) {
        const std::string name = "hw:" + std::to_string(number);
        error = snd_mixer_open(&handle, 0);
        if (error >= 0) error = snd_mixer_attach(handle, name.c_str());
        if (error >= 0) error = snd_mixer_selem_register(handle, nullptr, nullptr);
        if (error >= 0) error = snd_mixer_load(handle);
    }
    ~SimpleMixer() {
        // Depends on handle and not on error: when attach, register or load fails, the mixer is
        // already open and still has to be closed.
        if (handle) snd_mixer_close(handle);
    }
    SimpleMixer(const SimpleMixer&) = delete;
    SimpleMixer& operator=(const SimpleMixer&) = delete;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // The order is alsa-lib's own, not that of the card's controls, so longer lists are
        // compared without regard to order.
        for (snd_mixer_elem_t* elem = snd_mixer_first_elem(handle); elem; elem = snd_mixer_elem_next(elem))
            names.push_back(snd_mixer_selem_get_name(elem));
        return names;
    }
    // Returns null if there is no such element. The zeroed id leaves the index at 0, so of several
    // elements with one name it finds the one with index 0. The element belongs to the mixer and
    // is valid while this object lives.
    snd_mixer_elem_t* Find(const char* name) const {
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, name);
        return snd_mixer_find_selem(handle, id);
    }
    std::vector<std::string> Items(const char* name) const {
        std::vector<std::string> items;
        snd_mixer_elem_t* elem = Find(name);
        // A missing element and one that is no enumeration both give an empty list, which then
        // fails the caller's comparison.
        if (!elem || !snd_mixer_selem_is_enumerated(elem)) return items;
        for (int item = 0; item < snd_mixer_selem_get_enum_items(elem); ++item) {
            // Fresh and zeroed for each item, so a call that writes nothing adds an empty string
            // and not the previous name.
            char text[64] = {};
            snd_mixer_selem_get_enum_item_name(elem, static_cast<unsigned int>(item), sizeof text, text);
            items.push_back(text);
        }
        return items;
    }

    int error = 0;

private:
    snd_mixer_t* handle = nullptr;
};

// Opens the card anew, apart from any SimpleMixer, and closes it on return. The name is copied
// into the string before the stack record it points into goes away.
std::string MixerName(int number) {
    Control control(number);
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_alloca(&info);
    // The open is tested first, so that a null handle is not passed on.
    if (control.error < 0 || snd_ctl_card_info(control.Get(), info) < 0) return "";
    return snd_ctl_card_info_get_mixername(info);
}

class FakeAlsaControlLayout : public BenchFixture {};

}  // namespace

TEST_F(FakeAlsaControlLayout, TheLaptopCodecShowsItsInputsBoostAndLoopbackAsAlsaLibSeesThem) {
    AddAlsaCard(FakeAlsaCard::HdaLaptop());
    SimpleMixer mixer(0);
    ASSERT_GE(mixer.error, 0) << snd_strerror(mixer.error);
    EXPECT_THAT(mixer.Names(), UnorderedElementsAre("Master", "Headphone", "Speaker", "PCM", "Mic", "Mic Boost",
                                                    "Capture", "Input Source", "Internal Mic Boost"));
    // Order counts here: the position is the value a program selects, 0 for "Internal Mic" and 1
    // for "Mic".
    EXPECT_THAT(mixer.Items("Input Source"), ElementsAre("Internal Mic", "Mic"));
    // The boost's own dB scale, 10 dB a step, left at +20 dB.
    snd_mixer_elem_t* boost = mixer.Find("Mic Boost");
    ASSERT_TRUE(boost);
    // alsa-lib counts in hundredths of a dB, so 3000 is +30 dB, three steps of 10 dB, and 2000 is
    // the second step.
    long low = 0, high = 0, now = 0;
    ASSERT_EQ(snd_mixer_selem_get_playback_dB_range(boost, &low, &high), 0);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 3000);
    ASSERT_EQ(snd_mixer_selem_get_playback_dB(boost, SND_MIXER_SCHN_FRONT_LEFT, &now), 0);
    EXPECT_EQ(now, 2000);
    // The analog loopback of the microphone is a playback volume and switch, muted.
    snd_mixer_elem_t* mic = mixer.Find("Mic");
    ASSERT_TRUE(mic);
    EXPECT_TRUE(snd_mixer_selem_has_playback_switch(mic));
    EXPECT_FALSE(snd_mixer_selem_has_capture_volume(mic));
    // Starts at the opposite of the expected 0: the result of the next call is not checked, and a
    // call that left the variable alone would fail the comparison.
    int on = 1;
    snd_mixer_selem_get_playback_switch(mic, SND_MIXER_SCHN_FRONT_LEFT, &on);
    EXPECT_EQ(on, 0);
    snd_mixer_elem_t* adc = mixer.Find("Capture");
    ASSERT_TRUE(adc);
    EXPECT_TRUE(snd_mixer_selem_has_capture_volume(adc));
    EXPECT_TRUE(snd_mixer_selem_has_capture_switch(adc));
    EXPECT_EQ(MixerName(0), "Realtek ALC256");
}

TEST_F(FakeAlsaControlLayout, TheHeadsetHasAMonoMicrophoneWithSidetoneAndNoMaster) {
    AddAlsaCard(FakeAlsaCard::UsbHeadset(), 0, "");
    SimpleMixer mixer(0);
    ASSERT_GE(mixer.error, 0) << snd_strerror(mixer.error);
    // The match covers the whole list, so a "Master" element would fail it.
    EXPECT_THAT(mixer.Names(), UnorderedElementsAre("PCM", "Mic"));
    snd_mixer_elem_t* mic = mixer.Find("Mic");
    ASSERT_TRUE(mic);
    EXPECT_TRUE(snd_mixer_selem_has_capture_volume(mic));
    EXPECT_TRUE(snd_mixer_selem_is_capture_mono(mic));
    // Both directions sit on one element, because alsa-lib joins controls with the same base name.
    // The laptop's "Mic" above has no capture volume.
    EXPECT_TRUE(snd_mixer_selem_has_playback_volume(mic)) << "the sidetone";
    EXPECT_TRUE(snd_mixer_selem_has_playback_switch(mic));
    EXPECT_EQ(MixerName(0), "USB Mixer");
}

TEST_F(FakeAlsaControlLayout, TheHdmiFunctionHasOnlyItsDigitalSwitch) {
    AddAlsaCard(FakeAlsaCard::HdmiAudio());
    SimpleMixer mixer(0);
    ASSERT_GE(mixer.error, 0) << snd_strerror(mixer.error);
    EXPECT_THAT(mixer.Names(), ElementsAre("IEC958"));
    snd_mixer_elem_t* digital = mixer.Find("IEC958");
    ASSERT_TRUE(digital);
    EXPECT_TRUE(snd_mixer_selem_has_playback_switch(digital));
    EXPECT_FALSE(snd_mixer_selem_has_playback_volume(digital));
    // Together with the line on the playback switch this settles the direction: the switch acts on
    // output alone.
    EXPECT_FALSE(snd_mixer_selem_has_capture_switch(digital));
}

// The two functions of an AMD laptop as two cards, each linked to its own PCI function.
TEST_F(FakeAlsaControlLayout, EachCardOfASeveralCardMachineAnswersOnItsOwnNode) {
    // The index in machine.cards becomes the card number. The HDMI function comes first, so the
    // analog codec is card 1 here and not card 0.
    const AlsaMachineLayout machine = AlsaMachineLayout::AmdLaptop();
    for (std::size_t number = 0; number < machine.cards.size(); ++number)
        AddAlsaCard(machine.cards[number].card, static_cast<int>(number), machine.cards[number].pciAddress);
    EXPECT_EQ(Control(0).Devices(), (std::vector<int>{3}));
    EXPECT_EQ(Control(1).Devices(), (std::vector<int>{0}));
    EXPECT_EQ(MixerName(0), "ATI R6xx HDMI");
    EXPECT_EQ(MixerName(1), "Realtek ALC257");
    const struct {
        const char* link;
        const char* function;
    } links[] = {{"/sys/class/sound/card0/device", "/0000:04:00.1"},
                 {"/sys/class/sound/card1/device", "/0000:04:00.6"}};
    for (const auto& row : links) {
        // readlink writes no terminator; the zeroed buffer and the size less one leave one in
        // place.
        char target[256] = {};
        ASSERT_GT(::readlink(row.link, target, sizeof target - 1), 0) << row.link;
        // Just the end is compared, as the path in front depends on where the device hangs. The
        // two addresses differ in the function digit alone, .1 against .6, which is enough to
        // notice swapped cards.
        EXPECT_THAT(std::string(target), testing::EndsWith(row.function)) << row.link;
    }
}
