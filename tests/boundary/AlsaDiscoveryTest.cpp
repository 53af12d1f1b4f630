// Identification, catalog and the choice of the sound interface through the built library on
// a machine whose sound card is an ALSA card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <iterator>

#include "tests/boundary/AlsaBoundary.h"
#include "tests/boundary/IdentifyReply.h"

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

class AlsaDiscovery : public AlsaBoundary {};

bool Loaded(const char* soname) {
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does
    // not load it. A handle that is returned counts as one more reference, which dlclose gives
    // back.
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace

TEST_F(AlsaDiscovery, ListsTheCardByItsMixerNameAtItsPciLocation) {
    Start(FakeCaptureLayout::PerInputSwitches);
    std::string reply = component->Execute("<id/>");
    std::vector<XmlObject> devices = Devices(reply);
    // An assertion, not an expectation, because the lines below index both devices.
    ASSERT_EQ(devices.size(), 2u) << reply;
    EXPECT_EQ(devices[0].GetAttributeValue("name", ""), "Audio0");
    EXPECT_EQ(devices[0].GetAttributeValue("caption", ""), "Audio device 1");
    EXPECT_EQ(devices[0].GetAttributeValue("description", ""), "Bench Codec ALC1220");
    // The PCI location is reported in decimal: the card's function at 00:1f.3 gives device 31.
    EXPECT_THAT(PropertyValues(devices[0]),
                ElementsAre("bus=0", "device=31", "function=3", "audioBackend=alsa", "audioDevice=hw:0"));
    EXPECT_EQ(devices[1].GetAttributeValue("name", ""), "intspk0");
    EXPECT_THAT(control->UnknownRequests(), testing::IsEmpty());
}

TEST_F(AlsaDiscovery, KeepsTheCatalogOfTheOssPath) {
    Start(FakeCaptureLayout::InputSourceEnum);
    component->Execute("<id/>");
    // Kept before the component is initialized again, since the same component then produces the
    // other catalog.
    const std::string onAlsa = component->Execute("<catalog/>");
    component->Initialize("<config component=\"vudozeraze.so\" audioBackend=\"oss\"/>");
    component->Register(&ScriptedHost::Callback);
    EXPECT_EQ(onAlsa, component->Execute("<catalog/>"));
    // Two equal replies would prove little if both were errors, so the text must also be a catalog
    // result.
    EXPECT_THAT(onAlsa, HasSubstr("<catResult>"));
}

TEST_F(AlsaDiscovery, FollowsTheConfiguredInterface) {
    // This machine has no OSS mixer, so asking for oss loses the card and leaves one device. The
    // unrecognized value "pulse" acts like a missing attribute: the card is still found.
    const struct {
        const char* attribute;
        bool cardFound;
    } cases[] = {{"", true},
                 {" audioBackend=\"alsa\"", true},
                 {" audioBackend=\"oss\"", false},
                 {" audioBackend=\"pulse\"", true}};
    Start(FakeCaptureLayout::PerInputSwitches);
    for (const auto& row : cases) {
        component->Initialize((std::string("<config component=\"vudozeraze.so\"") + row.attribute + "/>").c_str());
        // The callback is registered anew after each Initialize, as in the fixture's Start.
        component->Register(&ScriptedHost::Callback);
        std::vector<XmlObject> devices = Devices(component->Execute("<id/>"));
        EXPECT_EQ(devices.size(), row.cardFound ? 2u : 1u) << row.attribute;
    }
}

TEST_F(AlsaDiscovery, TakesTheOssMixerWhenItExistsUnlessToldOtherwise) {
    // Set up before Start, so the mixer is already there when the component first initializes. Its
    // name differs from the ALSA card's, which lets the description show which interface was
    // taken.
    FakeMixer mixer(bed);
    mixer.SetDriverName("Bench OSS Mixer");
    const struct {
        const char* attribute;
        const char* description;
        bool saysAlsa;
    } cases[] = {{"", "Bench OSS Mixer", false},
                 {" audioBackend=\"oss\"", "Bench OSS Mixer", false},
                 {" audioBackend=\"alsa\"", "Bench Codec ALC1220", true}};
    Start(FakeCaptureLayout::CaptureSourceList);
    for (const auto& row : cases) {
        component->Initialize((std::string("<config component=\"vudozeraze.so\"") + row.attribute + "/>").c_str());
        component->Register(&ScriptedHost::Callback);
        std::vector<XmlObject> devices = Devices(component->Execute("<id/>"));
        ASSERT_EQ(devices.size(), 2u) << row.attribute;
        EXPECT_EQ(devices[0].GetAttributeValue("description", ""), row.description) << row.attribute;
        if (row.saysAlsa)
            EXPECT_THAT(PropertyValues(devices[0]), Contains("audioBackend=alsa")) << row.attribute;
        else
            EXPECT_THAT(PropertyValues(devices[0]), ElementsAre("bus=0", "device=31", "function=3")) << row.attribute;
    }
}

// alsa-lib comes into the process with the ALSA path, not with the component; libsoxr
// with the first sound that changes rate.
TEST_F(AlsaDiscovery, OpensAlsaLibOnlyWhenTheAlsaPathIsTaken) {
    const char* const libraries[] = {"libasound.so.2", "libsoxr.so.0"};
    for (const char* library : libraries)
        if (Loaded(library)) GTEST_SKIP() << library << " was loaded by an earlier test of this process";
    FakeMixer mixer(bed);
    // With a mixer present and no audioBackend in the default configuration, this start takes the
    // OSS path.
    Start(FakeCaptureLayout::PerInputSwitches);
    ASSERT_EQ(Devices(component->Execute("<id/>")).size(), 2u);
    component->Execute("<catalog/>");
    for (const char* library : libraries) EXPECT_FALSE(Loaded(library)) << library << " on the OSS path";

    component->Initialize("<config component=\"vudozeraze.so\" audioBackend=\"alsa\"/>");
    component->Register(&ScriptedHost::Callback);
    // Identification comes before the library check, so the ALSA path has really been used by
    // then. No sound has been played or recorded yet, which is why libsoxr must still be absent.
    std::vector<XmlObject> devices = Devices(component->Execute("<id/>"));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_THAT(PropertyValues(devices[0]), Contains("audioBackend=alsa"));
    EXPECT_TRUE(Loaded("libasound.so.2")) << "on the ALSA path";
    EXPECT_FALSE(Loaded("libsoxr.so.0")) << "before anything was converted";
}

// The card index is not written: a saved card comes back in the file format of the OSS path
// and is reached through the first card there is.
TEST_F(AlsaDiscovery, ASavedCardComesBackAndIsReachedThroughTheFirstCard) {
    TempDirectory directory;
    const std::string file = directory.Path() + "/rodadev.dat";
    // One configuration serves both ways: Uninitialize saves to this file and the next Initialize
    // reads it back.
    const std::string config = "<config component=\"vudozeraze.so\" persistentFilename=\"" + file + "\"/>";
    Start(FakeCaptureLayout::CaptureSourceList);
    component->Execute("<id/>");
    component->Uninitialize(config.c_str());
    component->Initialize(config.c_str());
    component->Register(&ScriptedHost::Callback);
    // No identification follows the second Initialize, so the run can know the card only from the
    // file. Clearing the log leaves only writes made from here on to be matched below.
    control->ClearWrites();
    XmlObject result = RunOnStation("frequencyResponseTest", "RecSrc=\"SelectLine\"");
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
    // Line chosen on hw:0 for the measurement, the microphone again after it.
    EXPECT_THAT(control->Writes(), Contains("Capture Source=2"));
    EXPECT_EQ(control->Values("Capture Source"), (std::vector<long>{0}));
}

TEST_F(AlsaDiscovery, SavesTheSameFileAsTheOssPathForTheSameCard) {
    TempDirectory directory;
    // Runs one full session on the given interface and returns the bytes it saved. The file is
    // named only at Uninitialize, so neither session starts from a saved card, and separate names
    // keep the second from overwriting the first.
    auto saved = [&](const std::string& name, const std::string& backend) {
        const std::string file = directory.Path() + "/" + name;
        component->Initialize(("<config component=\"vudozeraze.so\" audioBackend=\"" + backend + "\"/>").c_str());
        component->Register(&ScriptedHost::Callback);
        component->Execute("<id/>");
        component->Uninitialize(("<config persistentFilename=\"" + file + "\"/>").c_str());
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    FakeMixer mixer(bed);
    // The card's name goes into the file, so the mixer takes the ALSA card's name; otherwise the
    // files would differ for that reason alone.
    mixer.SetDriverName("Bench Codec ALC1220");
    Start(FakeCaptureLayout::PerInputSwitches);
    const std::string throughAlsa = saved("alsa.dat", "alsa");
    const std::string throughOss = saved("oss.dat", "oss");
    // A file that was not written reads as an empty string, and two of those would compare equal.
    // This check and the search for the card's name make sure that the comparison is between files
    // that hold the card.
    ASSERT_FALSE(throughOss.empty());
    EXPECT_NE(throughOss.find("Bench Codec ALC1220"), std::string::npos);
    EXPECT_EQ(throughAlsa, throughOss);
}
