/*
 * Checks how the two tone tests read, advertise, save and copy their frequency, without producing
 * a sound. SetFrequency takes the value from a run request, and the later cases use it to plant a
 * number that must come back from a file or a copy. The saved files are also examined as bytes,
 * because the random tone test's record differs from the plain one's by holding the frequency a
 * second time.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "audio/tests/interactive/RandomToneTest.h"
#include "audio/tests/interactive/ToneTest.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "tests/audio/tests/interactive/InteractiveBench.h"

namespace {

// Copies the bytes out because the offset need not be aligned for an int. The value is in the
// machine's own byte order, and the caller must leave room for a whole int after the offset.
int IntAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
    int value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

XmlObject RunWithFrequency(const std::string& text) { return XmlObject("<runTest frequency=\"" + text + "\"/>"); }

}  // namespace

// Text is read as a decimal number up to the first character that does not fit: "0x20" stops at
// the x and gives 0, "12.9" gives 12. Values too large for an int stop at its limits, and the
// advertised range is not applied, so 5500 stays 5500.
TEST(ToneTestFrequency, IsNineHundredWithoutTheAttributeAndTheLeadingNumberOtherwise) {
    ToneTest test(nullptr, "continuousToneTest");
    test.SetFrequency(XmlObject("<runTest/>"));
    EXPECT_EQ(test.GetFrequency(), 900) << "not the advertised 700";
    const struct {
        const char* text;
        int frequency;
    } cases[] = {{"440", 440},
                 {"  440", 440},
                 {"440Hz", 440},
                 {"abc", 0},
                 {"", 0},
                 {"-20", -20},
                 {"+60", 60},
                 {"5500", 5500},
                 {"0x20", 0},
                 {"12.9", 12},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN}};
    for (const auto& c : cases) {
        test.SetFrequency(RunWithFrequency(c.text));
        EXPECT_EQ(test.GetFrequency(), c.frequency) << '"' << c.text << '"';
    }
}

// Reads the XML without calling SetParameters, so the list must already be there after
// construction.
TEST(ToneTestCatalog, AdvertisesTheFrequencyAfterTheRetries) {
    ToneTest tone(nullptr, "continuousToneTest");
    RandomToneTest random(nullptr);
    for (::Test* test : std::initializer_list<::Test*>{&tone, &random}) {
        XmlObject element(test->GetXmlString());
        std::vector<XmlObject> parameters = element.FindObjects("parameter");
        // Guards the two indexed reads below.
        ASSERT_EQ(parameters.size(), 2u) << element.GetXmlString();
        EXPECT_EQ(parameters[0].GetAttributeValue("name", ""), "retries");
        std::vector<std::string> attributes;
        for (const XmlObject::Attribute& attribute : parameters[1].GetAttributes())
            attributes.push_back(attribute.first + "=" + attribute.second);
        EXPECT_EQ(attributes,
                  (std::vector<std::string>{"name=frequency", "caption=frequency", "description=Tone frequency (hz)",
                                            "type=int", "min=300", "max=5000", "defaultValue=700"}))
            << test->GetName();
    }
}

TEST(ToneTestPersistence, KeepsTheFrequencyAndTheRandomTestStoresItTwice) {
    TempDirectory directory;
    ToneTest tone(nullptr, "continuousToneTest");
    RandomToneTest random(nullptr);
    tone.SetFrequency(RunWithFrequency("1234"));
    random.SetFrequency(RunWithFrequency("4321"));

    std::unique_ptr<Persistent> toneBack = SaveAndLoad(tone, directory.Path() + "/tone.bin");
    std::unique_ptr<Persistent> randomBack = SaveAndLoad(random, directory.Path() + "/random.bin");
    ASSERT_TRUE(dynamic_cast<ToneTest*>(toneBack.get()));
    ASSERT_TRUE(dynamic_cast<RandomToneTest*>(randomBack.get()));
    EXPECT_EQ(dynamic_cast<ToneTest&>(*toneBack).GetFrequency(), 1234);
    EXPECT_EQ(dynamic_cast<RandomToneTest&>(*randomBack).GetFrequency(), 4321);
    EXPECT_EQ(dynamic_cast<RandomToneTest&>(*randomBack).GetName(), "randomToneTest");

    std::vector<unsigned char> toneBytes = FileBytes(directory.Path() + "/tone.bin");
    std::vector<unsigned char> randomBytes = FileBytes(directory.Path() + "/random.bin");
    ASSERT_GE(randomBytes.size(), 8u);
    // The frequency is the last int of the plain record.
    EXPECT_EQ(IntAt(toneBytes, toneBytes.size() - 4), 1234);
    // The random tone test's record ends in two equal ints, at 8 and at 4 bytes before the end.
    EXPECT_EQ(IntAt(randomBytes, randomBytes.size() - 8), 4321);
    EXPECT_EQ(IntAt(randomBytes, randomBytes.size() - 4), 4321);

    // A record with the frequency once is not a random tone test's.
    std::string shortened = directory.WriteFile("short.bin", std::string(randomBytes.begin(), randomBytes.end() - 4));
    iptstream in(shortened.c_str());
    // Starts as null so that the delete below is harmless if the read throws before storing an
    // object.
    Persistent* loaded = nullptr;
    EXPECT_THROW(in >> loaded, VokError);
    delete loaded;
}

TEST(ToneTestCopy, CarriesTheFrequencyAndKeepsItsClass) {
    RandomToneTest random(nullptr);
    random.SetFrequency(RunWithFrequency("777"));
    std::unique_ptr<Persistent> copy(random.CreateCopy());
    ASSERT_TRUE(dynamic_cast<RandomToneTest*>(copy.get()));
    EXPECT_EQ(dynamic_cast<RandomToneTest&>(*copy).GetFrequency(), 777);

    ToneTest tone(nullptr, "continuousToneTest");
    tone.SetFrequency(RunWithFrequency("300"));
    // Copying needs a source of the target's own class or one derived from it. The plain test's
    // 300 is therefore ignored here, while the other direction, a random test into a plain one,
    // replaces 300 with 777.
    random.CopyFromPointer(&tone);
    EXPECT_EQ(random.GetFrequency(), 777) << "a plain tone test is not a random one";
    EXPECT_EQ(random.GetName(), "randomToneTest");
    tone.CopyFromPointer(copy.get());
    EXPECT_EQ(tone.GetFrequency(), 777);
}
