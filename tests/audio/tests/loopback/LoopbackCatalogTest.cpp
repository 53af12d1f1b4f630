// The catalog elements, copies and saved records of the eight loopback measurement tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/hardware/SoundCard.h"
#include "audio/tests/loopback/FidelityCrosstalkTest.h"
#include "audio/tests/loopback/FrequencyResponseTest.h"
#include "audio/tests/loopback/HarmonicDistortionTest.h"
#include "audio/tests/loopback/HeadphoneMuteLineTest.h"
#include "audio/tests/loopback/InternalLoopbackToLineTest.h"
#include "audio/tests/loopback/LineMuteSpeakerTest.h"
#include "audio/tests/loopback/MicNoiseTest.h"
#include "audio/tests/loopback/VolumeLoopbackToMicTest.h"
#include "common/XmlObject.h"
#include "common/iptstream.h"
#include "common/optstream.h"
#include "common/xmldef.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// Inside a GoogleTest fixture the plain name means the fixture's own base class.
using TestObject = ::Test;

// One parameter element in one line: name, caption, type and default, then the limits of an
// integer or the options of an enumeration.
std::string Describe(const XmlObject& parameter) {
    // Each attribute is read with an empty fallback, so a missing one shows as an empty field and
    // fails the comparison. A full line reads like minPowerdB "MinPowerdB" int "55" 0..100.
    std::string text = parameter.GetAttributeValue(xmldef::name, "") + " \"" +
                       parameter.GetAttributeValue(xmldef::caption, "") + "\" " +
                       parameter.GetAttributeValue(xmldef::type, "") + " \"" +
                       parameter.GetAttributeValue(xmldef::defaultValue, "") + "\"";
    // Only the lower limit is looked up, so a bool or string parameter ends after its default. A
    // lower limit without an upper one would show as "0..".
    if (parameter.FindAttribute(xmldef::min))
        text +=
            " " + parameter.GetAttributeValue(xmldef::min, "") + ".." + parameter.GetAttributeValue(xmldef::max, "");
    // Options are appended in element order and none is dropped, so a swapped or doubled option
    // changes the line.
    for (const XmlObject& option : parameter.FindObjects(xmldef::textItem))
        text += " " + option.GetAttributeValue(xmldef::name, "") + ":" + option.GetAttributeValue(xmldef::caption, "");
    return text;
}

// One row of expectations for one measurement test; every TEST_P below runs once for each row.
struct CatalogCase {
    const char* label;
    // Returns a new object that the caller must delete. The tests put it straight into a
    // unique_ptr, so no case sees state left by another.
    std::function<TestObject*(SoundCard*)> create;
    // Compared with GetRealClassName on a copy and on an object read back, which shows that
    // neither has turned into a base class.
    const char* className;
    // Expected both as the name attribute of the element and from GetName after a reload.
    const char* name;
    const char* caption;
    const char* description;
    // Becomes "1" or "0" in the element. Of the rows below, only HeadphoneMuteLine sets it.
    bool localOnly;
    // Lines in the format of Describe. They are compared as whole vectors, so order, count and
    // exact text all matter.
    std::vector<std::string> parameters;  // after the built-in retry count
};

// Shared by the four rows that have this default prompt. It is a char array, so each row starts
// the concatenation with a std::string; two character arrays cannot be added.
const char connectPrompt[] = "Connect the equipment appropriately";
const char removePrompt[] = "Disconnect the TED from the unit";
// Used by the FrequencyResponse, HarmonicDistortion and VolumeLoopbackToMic rows.
// HeadphoneMuteLine and LineMuteSpeaker spell out the same text, so a change to the shared
// parameter has to be made there too.
const char recordingFormat[] =
    "TestRecordingFormat \"Test recording format\" enum \"SelectMono\" SelectMono:Mono SelectStereo:Stereo";

const char instruction[] =
    "Please connect the internal speaker cable to aux-in or CD-in, and connect an external loopback cable from "
    "line-out to line-in.";

// Eight rows and five parameterized tests give 40 cases. The parameter lists differ in small ways
// that are easy to flatten by mistake: InternalLoopbackToLine has power limits up to 160 where the
// others stop at 100, the FBTRelay options vary in number and order, and FBTSpeakerSet carries the
// caption FBTRelay. A new measurement test needs only a new row here and its include.
const CatalogCase catalogCases[] = {
    {"MicNoise",
     [](SoundCard* card) -> TestObject* { return new MicNoiseTest(card); },
     "MicNoiseTest",
     "micNoiseTest",
     "Mic noise test",
     "Tests the audio mic noise",
     false,
     {"minPowerdB \"MinPowerdB\" int \"55\" 0..100", "lineNoise \"LineNoise\" bool \"0\""}},
    {"HeadphoneMuteLine",
     [](SoundCard* card) -> TestObject* { return new HeadphoneMuteLineTest(card); },
     "HeadphoneMuteLineTest",
     "headphoneMuteLineTest",
     "Headphone mute line test",
     "Tests the audio headphone mute line",
     true,
     {"minPowerdB \"MinPowerdB\" int \"60\" 0..100", "fbtAutoMuteHP \"FBT-AutoMuteHP\" bool \"0\"",
      "TestRecordingFormat \"Test recording format\" enum \"SelectMono\" SelectMono:Mono SelectStereo:Stereo"}},
    {"FidelityCrosstalk",
     [](SoundCard* card) -> TestObject* { return new FidelityCrosstalkTest(card); },
     "FidelityCrosstalkTest",
     "fidelityCrosstalkTest",
     "Fidelity crosstalk test",
     "Tests the audio fidelity crosstalk",
     false,
     {"minPowerdB \"MinPowerdB\" int \"65\" 0..100", "balance \"Balance\" int \"10\" 0..100",
      "crosstalk \"Crosstalk\" int \"10\" 0..100",
      "FBTRelay \"FBTRelay\" enum \"SelectNA\" SelectNA:N/A SelectHpLoCombo:HpLoCombo"}},
    {"LineMuteSpeaker",
     [](SoundCard* card) -> TestObject* { return new LineMuteSpeakerTest(card); },
     "LineMuteSpeakerTest",
     "lineMuteSpeakerTest",
     "Line mute speaker test",
     "Tests the audio line mute speaker",
     false,
     {"RecSrc \"RecSrc\" enum \"SelectMic\" SelectMic:Mic SelectCD:CD SelectAux:Aux",
      "TestRecordingFormat \"Test recording format\" enum \"SelectMono\" SelectMono:Mono SelectStereo:Stereo",
      "minPowerdB \"MinPowerdB\" int \"65\" 0..100",
      "FBTSpeakerSet \"FBTRelay\" enum \"SelectNA\" SelectNA:N/A SelectSpeaker:Speaker SelectAutoMuteHP:AutoMuteHP",
      std::string("userPrompt \"User Prompt\" string \"") + instruction + "\""}},
    {"FrequencyResponse",
     [](SoundCard* card) -> TestObject* { return new FrequencyResponseTest(card); },
     "FrequencyResponseTest",
     "frequencyResponseTest",
     "Frequency response test",
     "Tests the audio frequency response",
     false,
     {"minPowerdB \"MinPowerdB\" int \"60\" 0..100", "extFreq \"ExtFreq\" bool \"1\"",
      "dynamicPower \"Dynamic power\" int \"10\" 0..100",
      std::string("userPrompt \"User Prompt\" string \"") + connectPrompt + "\"",
      "RecSrc \"RecSrc\" enum \"SelectMic\" SelectMic:Mic SelectLine:Line", recordingFormat,
      "FBTRelay \"FBTRelay\" enum \"SelectNA\" SelectNA:N/A SelectSpeaker:Speaker SelectHeadphone:Headphone "
      "SelectHpLoCombo:HpLoCombo SelectAutoMuteHP:AutoMuteHP"}},
    {"HarmonicDistortion",
     [](SoundCard* card) -> TestObject* { return new HarmonicDistortionTest(card); },
     "HarmonicDistortionTest",
     "harmonicDistortionTest",
     "Harmonic distortion test",
     "Tests the audio harmonic distortion",
     false,
     {"minPowerdB \"MinPowerdB\" int \"60\" 0..100", "harmonicDistortion \"HarmonicDistortion\" int \"20\" 0..100",
      "channelDiff \"ChannelDiff\" int \"20\" 0..100",
      std::string("userPrompt \"User Prompt\" string \"") + connectPrompt + "\"",
      "RecSrc \"RecSrc\" enum \"SelectMic\" SelectMic:Mic SelectLine:Line SelectCD:CD SelectAux:Aux", recordingFormat,
      "FBTRelay \"FBTRelay\" enum \"SelectNA\" SelectNA:N/A SelectSpeaker:Speaker SelectAutoMuteHP:AutoMuteHP "
      "SelectBoth:Both SelectHeadphone:Headphone SelectHpLoCombo:HpLoCombo",
      "removeTed \"Remove ted\" bool \"0\"",
      std::string("removePrompt \"Remove prompt\" string \"") + removePrompt + "\""}},
    {"InternalLoopbackToLine",
     [](SoundCard* card) -> TestObject* { return new InternalLoopbackToLineTest(card); },
     "InternalLoopbackToLineTest",
     "internalLoopbackToLineTest",
     "Internal loopback to line test",
     "Tests the audio internal loopback to line",
     false,
     {"loopbackToMic \"LpbkToMic\" bool \"1\"", "noiseTest \"NoiseTest\" bool \"0\"",
      "minPowerdB \"MinPowerdB\" int \"60\" 0..160", "maxPowerdB \"MaxPowerdB\" int \"140\" 0..160",
      "mainVolume \"Main volume\" int \"75\" 0..100", "waveVolume \"Wave volume\" int \"75\" 0..100",
      "inputVolume \"Input volume\" int \"75\" 0..100", "noiseLevel \"NoiseLevel\" int \"2\" 0..160",
      std::string("userPrompt \"User Prompt\" string \"") + connectPrompt + "\"", "removeTed \"Remove ted\" bool \"0\"",
      std::string("removePrompt \"Remove prompt\" string \"") + removePrompt + "\"",
      "FBTRelay \"FBTRelay\" enum \"SelectNA\" SelectNA:N/A SelectHpLoCombo:HpLoCombo"}},
    {"VolumeLoopbackToMic",
     [](SoundCard* card) -> TestObject* { return new VolumeLoopbackToMicTest(card); },
     "VolumeLoopbackToMicTest",
     "volumeLoopbackToMicTest",
     "Volume loopback to microphone test",
     "Tests the audio volume loopback to microphone",
     false,
     {"masterVolume \"MasterVolume\" bool \"0\"", "minPowerdB \"MinPowerdB\" int \"60\" 0..100",
      std::string("userPrompt \"User Prompt\" string \"") + connectPrompt + "\"",
      "RecSrc \"RecSrc\" enum \"SelectMic\" SelectMic:Mic SelectLine:Line SelectCD:CD SelectAux:Aux", recordingFormat,
      "FBTRelay \"FBTRelay\" enum \"SelectNA\" SelectNA:N/A SelectSpeaker:Speaker SelectHeadphone:Headphone "
      "SelectHpLoCombo:HpLoCombo SelectAutoMuteHP:AutoMuteHP",
      "removeTed \"Remove ted\" bool \"0\"",
      std::string("removePrompt \"Remove prompt\" string \"") + removePrompt + "\""}},
};

// GoogleTest builds a new fixture for each case, so each case also has a card of its own.
class LoopbackCatalog : public testing::TestWithParam<CatalogCase> {
protected:
    // Describes the parameters in element order but leaves out the retry count by name, wherever
    // it stands. Its place and text are checked by TheBuiltInRetryCountComesFirst, so the rows
    // need not repeat it.
    std::vector<std::string> ParameterLines(TestObject& test) {
        std::vector<std::string> lines;
        for (const XmlObject& parameter : XmlObject(test.GetXmlString()).FindObjects(xmldef::parameter))
            if (parameter.GetAttributeValue(xmldef::name, "") != xmldef::retries) lines.push_back(Describe(parameter));
        return lines;
    }

    // The created tests keep a pointer to this card. As a fixture member it outlives the objects
    // declared in a test body.
    SoundCard card{"Audio1"};
};

// Checks the element a new test describes itself with, before any run.
TEST_P(LoopbackCatalog, ElementCarriesTheNamesFlagsAndParametersInOrder) {
    std::unique_ptr<TestObject> test(GetParam().create(&card));
    XmlObject element(test->GetXmlString());
    EXPECT_EQ(element.GetAttributeValue(xmldef::name, ""), GetParam().name);
    EXPECT_EQ(element.GetAttributeValue(xmldef::caption, ""), GetParam().caption);
    EXPECT_EQ(element.GetAttributeValue(xmldef::description, ""), GetParam().description);
    // These three flags are set for every row. The attribute name is added to the message because
    // the loop goes on after a failure, and the values alone would not tell which flag was wrong.
    for (const char* set : {xmldef::interactive, xmldef::complete, xmldef::singleThread})
        EXPECT_EQ(element.GetAttributeValue(set, ""), "1") << set;
    for (const char* clear : {xmldef::requiresMedia, xmldef::requiresEquipment, xmldef::requiresWindow, xmldef::quick,
                              xmldef::fieldtest, xmldef::destructive, xmldef::romTest})
        EXPECT_EQ(element.GetAttributeValue(clear, ""), "0") << clear;
    // The one flag that differs between rows, so it is kept out of the two loops above.
    EXPECT_EQ(element.GetAttributeValue(xmldef::localOnly, ""), GetParam().localOnly ? "1" : "0");
    // Asked of the object itself, since the lock is not among the attributes read here.
    EXPECT_TRUE(test->LocksDevice());
    EXPECT_EQ(ParameterLines(*test), GetParam().parameters);
}

TEST_P(LoopbackCatalog, TheBuiltInRetryCountComesFirst) {
    std::unique_ptr<TestObject> test(GetParam().create(&card));
    std::vector<XmlObject> parameters = XmlObject(test->GetXmlString()).FindObjects(xmldef::parameter);
    // Has to be an ASSERT: calling front() on an empty vector is undefined, so the test must stop
    // here.
    ASSERT_FALSE(parameters.empty());
    // Default 1 within 0 to 5, the same for every row.
    EXPECT_EQ(Describe(parameters.front()), "retries \"Retries\" int \"1\" 0..5");
}

// Calling SetParameters again must rebuild the list, not add to it. If it appended, three calls
// would repeat lines such as the minPowerdB one, or repeat options within a line, and the
// comparison would fail. A doubled retry count would go unnoticed here, because ParameterLines
// skips it.
TEST_P(LoopbackCatalog, RepeatedParameterSetUpListsEachParameterAndOptionOnce) {
    std::unique_ptr<TestObject> test(GetParam().create(&card));
    for (int run = 0; run < 3; ++run) test->SetParameters();
    EXPECT_EQ(ParameterLines(*test), GetParam().parameters);
}

TEST_P(LoopbackCatalog, CopyOwnsItsParametersAndOutlivesTheOriginal) {
    std::unique_ptr<TestObject> original(GetParam().create(&card));
    // The copy arrives as a Persistent and stays owned by this pointer; the cast below only gives
    // a typed view of it.
    std::unique_ptr<Persistent> copy(original->CreateCopy());
    // Deleted before anything is checked, so that all the checks below depend on the copy alone.
    original.reset();
    TestObject* copied = dynamic_cast<TestObject*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetRealClassName(), GetParam().className);
    // The card is shared, not copied: the copy points to the same device as its source.
    EXPECT_EQ(copied->GetDevice(), &card);
    // The copy's list would still point into the deleted original if it had kept its pointers.
    EXPECT_EQ(ParameterLines(*copied), GetParam().parameters);
}

// Writes a card and a test that refers to it, reads both back in the same order and compares the
// result with the object still in memory.
TEST_P(LoopbackCatalog, SavedRecordHoldsTheTestPartAndReadsBackAsItsClass) {
    std::unique_ptr<TestObject> test(GetParam().create(&card));
    TempDirectory directory;
    std::string path = directory.Path() + "/test.dat";
    {
        // The stream lives in its own block, so it is closed and destroyed before the file is
        // opened for reading.
        optstream out(path.c_str());
        // The card owns its tests, so it is stored first and the test refers to it.
        out << static_cast<const Persistent*>(&card);
        out << static_cast<const Persistent*>(test.get());
        // Closed before the state is checked, so that the check also covers the closing.
        out.close();
        ASSERT_TRUE(out.good());
    }
    iptstream in(path.c_str());
    // Both pointers start as null, so the cast and the ASSERT below have a defined value to work
    // on.
    Persistent* readCard = nullptr;
    Persistent* readTest = nullptr;
    try {
        in >> readCard;
        in >> readTest;
    } catch (const VokError& error) {
        // Reports both texts of the error and leaves the test at once, so nothing below runs on a
        // half-read record.
        FAIL() << error.what() << ": " << error.GetText2();
    }
    // Declared before the loaded test and therefore destroyed after it, so the test's device is
    // still there while the test is deleted.
    std::unique_ptr<Persistent> loadedCard(readCard);
    std::unique_ptr<TestObject> loaded(dynamic_cast<TestObject*>(readTest));
    // Also fails if the record came back as an object that is no test, since the cast then gives
    // null.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRealClassName(), GetParam().className);
    EXPECT_EQ(loaded->GetName(), GetParam().name);
    // The reference must lead to the card read from the same file, not to the fixture's card.
    EXPECT_EQ(loaded->GetDevice(), loadedCard.get());
    // Compares the whole element, so the parameters are covered too.
    EXPECT_EQ(loaded->GetXmlString(), test->GetXmlString());
}

// The label ends the case name, as in
// Tests/LoopbackCatalog.TheBuiltInRetryCountComesFirst/MicNoise. GoogleTest needs these labels to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tests, LoopbackCatalog, testing::ValuesIn(catalogCases),
                         [](const testing::TestParamInfo<CatalogCase>& info) { return info.param.label; });

}  // namespace
