// What every interactive test class shows the host and keeps: its catalog element, its
// registration and its saved record, and which devices offer it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "audio/component/SystemSpeaker.h"
#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/MidiPlayTest.h"
#include "audio/tests/interactive/MidiVolumeTest.h"
#include "audio/tests/interactive/MixerVolumeTest.h"
#include "audio/tests/interactive/RandomToneTest.h"
#include "audio/tests/interactive/ToneTest.h"
#include "audio/tests/interactive/WaveChannelTest.h"
#include "audio/tests/interactive/WavePlayTest.h"
#include "audio/tests/interactive/WaveRecordTest.h"
#include "audio/tests/interactive/WaveVolumeTest.h"
#include "common/PersistentClassRegistry.h"
#include "tests/audio/tests/interactive/InteractiveBench.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// One row of the expected catalog. The texts are compared as they stand with the attributes of the
// element a test writes, and registryName must match both GetRealClassName and the name the class
// registry creates it by.
struct TestClass {
    const char* registryName;
    // Makes a fresh object on each call, and the caller owns it; the tests put it straight into a
    // unique_ptr.
    std::function<::Test*()> create;
    const char* name;
    const char* caption;
    const char* description;
    // interactive requiresMedia requiresEquipment quick complete requiresWindow localOnly
    // singleThread destructive romTest fieldtest, as the catalog writes them
    const char* flags;
    std::vector<std::string> parameters;  // after the retry count
};

// The table is built once, at the first call, and holds factories rather than test objects, so
// each test case works on its own instances. A flags string is read by position: "10000011001" for
// ToneTest means interactive, localOnly, singleThread and fieldtest are 1 and the other seven are
// 0. A new flag therefore has to be added at the same place in every row and in FlagsOf.
const std::vector<TestClass>& Classes() {
    static const std::vector<TestClass> classes = {
        {"ToneTest",
         [] { return new ToneTest(nullptr, "continuousToneTest"); },
         "continuousToneTest",
         "Continuous tone test",
         "Tests the internal speaker by generating a continuous tone",
         "10000011001",
         {"frequency"}},
        {"RandomToneTest",
         [] { return new RandomToneTest(nullptr); },
         "randomToneTest",
         "Random tone test",
         "Tests the internal speaker by generating random tones",
         "10000011001",
         {"frequency"}},
        {"WavePlayTest",
         [] { return new WavePlayTest(nullptr, "wavePlayTest"); },
         "wavePlayTest",
         "Wave play test",
         "Test a sound card's ability to play a WAV file",
         "10001011001",
         {}},
        {"WaveRecordTest",
         [] { return new WaveRecordTest(nullptr, "waveRecordTest"); },
         "waveRecordTest",
         "Wave record test",
         "Test a sound card's ability to record a WAV file",
         "10001011000",
         {}},
        {"MidiPlayTest",
         [] { return new MidiPlayTest(nullptr, "midiPlayTest"); },
         "midiPlayTest",
         "MIDI play test",
         "Test a sound card's ability to play a MIDI file",
         "10001011001",
         {}},
        {"MixerVolumeTest",
         [] { return new MixerVolumeTest(nullptr, "mixerVolumeTest"); },
         "mixerVolumeTest",
         "Mixer volume test",
         "Test a sound card's ability to adjust main volume",
         "10001001000",
         {"leftChannel", "rightChannel", "multiChannel"}},
        {"WaveVolumeTest",
         [] { return new WaveVolumeTest(nullptr, "waveVolumeTest"); },
         "waveVolumeTest",
         "Wave volume test",
         "Test a sound card's ability to adjust wave volume",
         "10001001001",
         {"leftChannel", "rightChannel", "multiChannel"}},
        {"MidiVolumeTest",
         [] { return new MidiVolumeTest(nullptr, "midiVolumeTest"); },
         "midiVolumeTest",
         "MIDI volume test",
         "Test a sound card's ability to adjust MIDI volume",
         "10001001001",
         {"leftChannel", "rightChannel", "multiChannel"}},
        {"WaveChannelTest",
         [] { return new WaveChannelTest(nullptr); },
         "waveChannelTest",
         "Wave channel test",
         "Tests the audio wave channel",
         "10001001000",
         {"leftChannel", "rightChannel", "multiChannel", "volume", "promptDelay"}},
    };
    return classes;
}

// Joins the flag attributes in the order TestClass::flags lists them. An absent attribute adds
// "?", which matches neither 0 nor 1, so a missing flag shows up at its own position instead of
// shifting the later ones.
std::string FlagsOf(const XmlObject& element) {
    std::string flags;
    for (const char* name : {"interactive", "requiresMedia", "requiresEquipment", "quick", "complete", "requiresWindow",
                             "localOnly", "singleThread", "destructive", "romTest", "fieldtest"})
        flags += element.GetAttributeValue(name, "?");
    return flags;
}

// Keeps duplicates, so a parameter that was added twice makes the list longer and the comparison
// fail.
std::vector<std::string> ParameterNames(const XmlObject& element) {
    std::vector<std::string> names;
    for (const XmlObject& parameter : element.FindObjects("parameter"))
        names.push_back(parameter.GetAttributeValue("name", ""));
    return names;
}

// Expects the element of a whole device, not of a single test; the names stay in the order
// FindObjects gives them.
std::vector<std::string> TestNames(const XmlObject& device) {
    std::vector<std::string> names;
    for (const XmlObject& test : device.FindObjects("test")) names.push_back(test.GetAttributeValue("name", ""));
    return names;
}

}  // namespace

// The row's registryName is streamed into most checks because one loop covers all classes and the
// line number alone would not tell which one failed.
TEST(InteractiveTestCatalog, ShowsEachClassesTextsFlagsAndParametersOnce) {
    for (const TestClass& c : Classes()) {
        // The leading :: is needed inside a TEST body: the generated class derives from
        // testing::Test, whose own name Test would otherwise hide the global one.
        std::unique_ptr<::Test> test(c.create());
        // As a device adds a test and as every run starts.
        test->SetParameters();
        // The second call must not append to the list of the first. If it did, the tone test would
        // show more than retries and frequency below.
        test->SetParameters();
        XmlObject element(test->GetXmlString());
        EXPECT_EQ(element.GetAttributeValue("name", ""), c.name) << c.registryName;
        EXPECT_EQ(element.GetAttributeValue("caption", ""), c.caption) << c.registryName;
        EXPECT_EQ(element.GetAttributeValue("description", ""), c.description) << c.registryName;
        EXPECT_EQ(FlagsOf(element), c.flags) << c.registryName;
        // The retry count comes first for every class, so the table leaves it out: MidiPlayTest,
        // with an empty list, must show exactly "retries".
        std::vector<std::string> parameters{"retries"};
        parameters.insert(parameters.end(), c.parameters.begin(), c.parameters.end());
        EXPECT_EQ(ParameterNames(element), parameters) << c.registryName;
        EXPECT_TRUE(test->LocksDevice()) << c.registryName;
        EXPECT_EQ(test->GetRealClassName(), c.registryName);
    }
}

// Flattens each parameter into "name caption type default min max". A limit that is not in the XML
// reads as "-", which tells a bool without a range from an int whose minimum is 0, as in "volume
// Volume int 70 0 100".
TEST(InteractiveTestCatalog, ChannelParametersDefaultOnAndTheWaveChannelLimits) {
    WaveChannelTest test(nullptr);
    test.SetParameters();
    std::vector<std::string> shown;
    for (const XmlObject& parameter : XmlObject(test.GetXmlString()).FindObjects("parameter"))
        shown.push_back(parameter.GetAttributeValue("name", "") + " " + parameter.GetAttributeValue("caption", "") +
                        " " + parameter.GetAttributeValue("type", "") + " " +
                        parameter.GetAttributeValue("defaultValue", "") + " " +
                        parameter.GetAttributeValue("min", "-") + " " + parameter.GetAttributeValue("max", "-"));
    EXPECT_THAT(shown, ElementsAre("retries Retries int 1 0 5", "leftChannel Left channel bool 1 - -",
                                   "rightChannel Right channel bool 1 - -", "multiChannel Multi channel bool 1 - -",
                                   "volume Volume int 70 0 100", "promptDelay Prompt Delay int 3 1 30"));
}

// Checks two ways back to the class: creation by bare name, and a record written to disk and read
// again. Both must give an object that reports the same real class name.
TEST(InteractiveTestRegistry, CreatesEveryClassByNameAndReadsBackItsRecord) {
    TempDirectory directory;
    for (const TestClass& c : Classes()) {
        std::unique_ptr<Persistent> created(PersistentClassRegistry::Create(c.registryName));
        // Stops here on an unregistered name, because the next line dereferences the pointer.
        ASSERT_TRUE(created) << c.registryName;
        EXPECT_EQ(created->GetRealClassName(), c.registryName);

        std::unique_ptr<::Test> test(c.create());
        test->SetParameters();
        // The file is named after the class, so no record overwrites another one in the shared
        // directory.
        std::unique_ptr<Persistent> loaded = SaveAndLoad(*test, directory.Path() + "/" + c.registryName);
        ::Test* back = dynamic_cast<::Test*>(loaded.get());
        ASSERT_TRUE(back) << c.registryName;
        EXPECT_EQ(back->GetRealClassName(), c.registryName);
        // Goes through the same call as the original before the two are compared. The whole XML
        // must be equal, so a parameter list that doubled on loading would fail as surely as a
        // lost caption.
        back->SetParameters();
        EXPECT_EQ(back->GetXmlString(), test->GetXmlString()) << c.registryName;
    }
}

// Covers a test with the three channel parameters alone and one that adds volume and promptDelay
// to them.
TEST(InteractiveTestCopy, ListsTheCopysOwnParameters) {
    MixerVolumeTest volume(nullptr, "mixerVolumeTest");
    WaveChannelTest channel(nullptr);
    // The list type is spelled out because the two addresses have different pointer types, from
    // which a braced list could not deduce a common one.
    for (::Test* original : std::initializer_list<::Test*>{&volume, &channel}) {
        original->SetParameters();
        // The cast gives null if the copy is not a Test. ASSERT_TRUE then ends the case before the
        // copy is used.
        std::unique_ptr<::Test> copy(dynamic_cast<::Test*>(original->CreateCopy()));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetXmlString(), original->GetXmlString());
        // The copy is compared before and after this call: first it must look like the original,
        // then it must rebuild its list without doubling it.
        copy->SetParameters();
        EXPECT_EQ(ParameterNames(XmlObject(copy->GetXmlString())), ParameterNames(XmlObject(original->GetXmlString())))
            << original->GetName() << ": each parameter once, the copy's own";
    }
}

TEST(InteractiveTestLists, EachDeviceOffersItsTestsInCatalogOrderAndNoMidiTest) {
    SoundCard card("Audio1");
    SystemSpeaker speaker("intspk");
    std::vector<std::string> cardTests = TestNames(XmlObject(card.ID(true)));
    // With at least five names, the first four and the last are different entries, so the two
    // checks below cannot be met by the same test.
    ASSERT_GE(cardTests.size(), 5u);
    EXPECT_THAT(std::vector<std::string>(cardTests.begin(), cardTests.begin() + 4),
                ElementsAre("mixerVolumeTest", "wavePlayTest", "waveVolumeTest", "waveRecordTest"));
    // Pins the last place without fixing what stands between it and the first four, so further
    // tests may be inserted there.
    EXPECT_EQ(cardTests.back(), "waveChannelTest");
    // The search is case-sensitive; it matches the lower-case start of "midiPlayTest" and
    // "midiVolumeTest", the names those classes have in the table above.
    for (const std::string& name : cardTests) EXPECT_EQ(name.find("midi"), std::string::npos) << name;
    EXPECT_THAT(TestNames(XmlObject(speaker.ID(true))), ElementsAre("continuousToneTest", "randomToneTest"));
}
