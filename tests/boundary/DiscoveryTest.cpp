// Identification and catalog through the built library, on the bench's mixer and PCI dump.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/HardwareAccess.h"
#include "common/XmlObject.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/PciDump.h"
#include "simulator/machine/SimulatedAudioPc.h"
#include "simulator/machine/TempDirectory.h"
#include "simulator/oss/FakeMixer.h"
#include "tests/boundary/IdentifyReply.h"

namespace {

using simulatedaudiopc::AudioFunction;
using simulatedaudiopc::HostBridge;

// A failed lookup gives an empty string, which callers must rule out before they use it as an
// expected value.
std::string PciNameOf(std::uint16_t vendor, std::uint16_t device, std::uint16_t subVendor, std::uint16_t sub) {
    std::string name;
    return dvmGetPCIDeviceName(name, vendor, device, subVendor, sub) ? name : "";
}

class Discovery : public ::testing::Test {
protected:
    // Tests call this themselves, not through SetUp, so that the mixer and the PCI dump are in
    // place before the component initializes.
    void Start() {
        component = std::make_unique<ComponentBoundary>();
        component->Initialize("<config component=\"vudozeraze.so\"/>");
        component->Register(&ScriptedHost::Callback);
    }

    // The bed is declared first and so destroyed last, after the component and the host. A mixer
    // or dump local to a test body goes earlier still, before the fixture's component.
    BenchTestbed bed;
    ScriptedHost host;
    std::unique_ptr<ComponentBoundary> component;
};

}  // namespace

TEST_F(Discovery, FindsTheSpeakerAndTheNamedCardWithItsLocation) {
    FakeMixer mixer(bed);
    mixer.SetDriverName("Bench Audio Codec");
    PciDump dump({HostBridge(), AudioFunction(0, 31, 5)});
    Start();
    std::string first = component->Execute("<id/>");
    std::vector<XmlObject> devices = Devices(first);
    ASSERT_EQ(devices.size(), 2u) << first;
    EXPECT_EQ(devices[0].GetAttributeValue("name", ""), "Audio0");
    EXPECT_EQ(devices[0].GetAttributeValue("class", ""), "soundCard");
    EXPECT_EQ(devices[0].GetAttributeValue("caption", ""), "Audio device 1");
    EXPECT_EQ(devices[0].GetAttributeValue("description", ""), "Bench Audio Codec");
    EXPECT_EQ(devices[0].GetAttributeValue("category", ""), "Multimedia");
    // The values are the three arguments given to AudioFunction, in bus, device, function order
    // and in decimal: 31 stays "31".
    EXPECT_EQ(PropertyValues(devices[0]), (std::vector<std::string>{"bus=0", "device=31", "function=5"}));
    EXPECT_EQ(devices[1].GetAttributeValue("name", ""), "intspk0");
    EXPECT_EQ(devices[1].GetAttributeValue("class", ""), "systemSpeaker");
    EXPECT_EQ(devices[1].GetAttributeValue("caption", ""), "Internal speaker");
    EXPECT_EQ(PropertyValues(devices[1]), (std::vector<std::string>{"spkaddr=61h"}));
    // The whole reply is compared as text, so numbering that carried on, giving Audio1 the second
    // time, would fail here.
    EXPECT_EQ(component->Execute("<id/>"), first) << "a second identification gives the same devices";
}

// The label becomes the last part of the test's name, so it must be unique among the rows and hold
// no spaces or punctuation.
struct NamingCase {
    const char* label;
    const char* driver;
    bool pciAudio;
    const char* expected;  // null: the PCI database's name for the audio function
};

// GoogleTest finds this by argument type and prints the label for a failing row, where it would
// otherwise dump the struct's bytes.
void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.label; }

class DiscoveryNaming : public Discovery, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(DiscoveryNaming, UnknownDriverNamesFallBackToThePciName) {
    FakeMixer mixer(bed);
    mixer.SetDriverName(GetParam().driver);
    std::vector<PciDumpFunction> functions{HostBridge()};
    if (GetParam().pciAudio) functions.push_back(AudioFunction(0, 31, 3));
    PciDump dump(functions);
    // The four ids have to be those that AudioFunction writes into the dump, or the fallback name
    // is looked up for another card.
    std::string expected = GetParam().expected ? GetParam().expected : PciNameOf(0x8086, 0xa3f0, 0x1028, 0x0b87);
    // Without this check, a failed lookup would give an empty expected name, and an empty
    // description would then pass.
    ASSERT_FALSE(expected.empty());
    Start();
    std::vector<XmlObject> devices = Devices(component->Execute("<id/>"));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].GetAttributeValue("description", ""), expected);
    // The location does not depend on where the name came from: NamedDriverWinsOverPci takes its
    // name from the driver and still has bus, device and function, while rows without a PCI audio
    // function have no properties.
    EXPECT_EQ(PropertyValues(devices[0]).size(), GetParam().pciAudio ? 3u : 0u);
}

// The rows pin the match on "Unknown": it counts anywhere in the name, as in "Card Unknown X", but
// is case-sensitive, so "unknown codec" is kept as a name. The last row has 32 characters, which
// fill the name field of the OSS mixer information and leave no room for a terminating null.
INSTANTIATE_TEST_SUITE_P(
    DriverNames, DiscoveryNaming,
    ::testing::Values(NamingCase{"UnknownWithPciName", "Unknown AC97", true, nullptr},
                      NamingCase{"UnknownWithoutPci", "Unknown", false, "Onboard Sound Device"},
                      NamingCase{"UnknownInsideWithoutPci", "Card Unknown X", false, "Onboard Sound Device"},
                      NamingCase{"LowerCaseIsAName", "unknown codec", true, "unknown codec"},
                      NamingCase{"NamedDriverWinsOverPci", "Bench Audio Codec", true, "Bench Audio Codec"},
                      NamingCase{"FullWidthNameWithoutTerminator", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", false,
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return info.param.label; });

// The mixer decides whether there is a sound card at all. A PCI audio function can add a name and
// a location to a card, but does not create one.
TEST_F(Discovery, NoMixerMeansTheSpeakerAloneEvenWithAPciAudioFunction) {
    PciDump dump({HostBridge(), AudioFunction(0, 31, 3)});
    Start();
    std::vector<XmlObject> devices = Devices(component->Execute("<id/>"));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].GetAttributeValue("name", ""), "intspk0");
}

TEST_F(Discovery, FirstMultimediaFunctionInScanOrderSuppliesTheLocation) {
    FakeMixer mixer(bed);
    PciDumpFunction capture;
    capture.bus = 0;
    capture.device = 4;
    capture.function = 1;
    capture.vendor = 0x109e;
    capture.deviceId = 0x036e;
    // Base class 0x04 is multimedia in the PCI class codes and subclass 0x00 is video, so this
    // function qualifies without being an audio device.
    capture.baseClass = 0x04;
    capture.subClass = 0x00;
    // The audio function on bus 2 is listed first, yet the location must come from bus 0, device
    // 4: neither the order of this list nor being audio decides it.
    PciDump dump({AudioFunction(2, 0, 0), HostBridge(), capture});
    Start();
    std::vector<XmlObject> devices = Devices(component->Execute("<id/>"));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(PropertyValues(devices[0]), (std::vector<std::string>{"bus=0", "device=4", "function=1"}));
}

TEST_F(Discovery, CatalogListsBothTemplatesWhateverTheHardware) {
    FakeMixer mixer(bed);
    for (bool withPci : {false, true}) {
        std::vector<PciDumpFunction> functions{HostBridge()};
        if (withPci) functions.push_back(AudioFunction(0, 31, 3));
        PciDump dump(functions);
        Start();
        std::vector<XmlObject> devices = Devices(component->Execute("<catalog/>"));
        ASSERT_EQ(devices.size(), 2u);
        // Templates carry no number, and the speaker comes first here, whereas identification puts
        // the card first.
        EXPECT_EQ(devices[0].GetAttributeValue("name", ""), "intspk");
        EXPECT_EQ(devices[1].GetAttributeValue("name", ""), "Audio");
        EXPECT_EQ(devices[1].GetAttributeValue("caption", ""), "Audio device");
        EXPECT_EQ(devices[1].GetAttributeValue("category", ""), "Multimedia");
        // This must hold in the second pass too, where the dump does contain an audio function
        // whose location could have been filled in.
        EXPECT_TRUE(devices[1].FindObjects("property").empty());
        // Numbering resumes after the catalog.
        std::vector<XmlObject> identified = Devices(component->Execute("<id/>"));
        EXPECT_EQ(identified.back().GetAttributeValue("name", ""), "intspk0");
        // The next Start would build its new component before the assignment destroyed the old
        // one. Resetting here keeps the two from overlapping and ends this one while its dump
        // still exists.
        component.reset();
    }
}

TEST_F(Discovery, SavedDevicesComeBackFromTheFile) {
    TempDirectory directory;
    std::string file = directory.Path() + "/rodadev.dat";
    std::string config = "<config persistentFilename=\"" + file + "\" component=\"renamed.so\"/>";
    std::string identified;
    {
        FakeMixer mixer(bed);
        PciDump dump({AudioFunction(0, 31, 3)});
        Start();
        identified = component->Execute("<id/>");
        // Start's configuration names no file, so the path to save to comes from the configuration
        // passed here.
        component->Uninitialize(config.c_str());
        component.reset();
    }
    // The mixer and the dump went with the block above, so the sound card can no longer be found
    // by looking at the hardware and has to come from the file.
    ComponentBoundary reloaded;
    reloaded.Initialize(config.c_str());
    reloaded.Register(&ScriptedHost::Callback);
    // The devices are known by name without a new identification.
    for (const char* device : {"Audio0", "intspk0"}) {
        XmlObject reply(reloaded.Execute(std::string("<cancelTest device=\"") + device + "\" test=\"noSuchTest\"/>"));
        // This error shows that the device itself was found, since the lookup got as far as the
        // test name.
        EXPECT_EQ(reply.GetAttributeValue("description", ""), "Test not found") << device;
    }
    XmlObject missing(reloaded.Execute("<cancelTest device=\"Audio7\" test=\"x\"/>"));
    EXPECT_EQ(missing.GetTag(), "testResult");
    // The component name comes from the new configuration.
    std::vector<std::string> events = host.EventsTagged("diagEvent");
    ASSERT_FALSE(events.empty());
    // The host has collected events from both components, and the first one ran as vudozeraze.so,
    // so the newest event is the one that has to carry the new name.
    EXPECT_EQ(XmlObject(events.back()).GetAttributeValue("component", ""), "renamed.so");
}
