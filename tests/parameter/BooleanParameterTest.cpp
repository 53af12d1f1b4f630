/*
 * Checks how a BooleanParameter takes texts, describes itself as XML and survives being written to
 * disk. The first tests drive a parameter in memory through SetValue and Set and read it back
 * through the getters. The later ones share a fixture whose Save turns a parameter into its file
 * bytes and whose Load builds a new parameter from bytes, so a test can alter the bytes in
 * between. The XML carries the default but not the current value, which is why the round trip
 * checks GetValue as well.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/FrontendError.h"
#include "common/Persist.h"
#include "parameter/BooleanParameter.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// In each row `before` is the opposite of `expected`, so a SetValue that changed nothing would
// fail every row.
struct BooleanCase {
    bool defaultValue;
    bool before;
    std::string text;
    bool expected;
};

TEST(BooleanParameterSetValue, TakesOneZeroAndTheDefault) {
    const BooleanCase cases[] = {
        {true, false, "", true},  {false, true, "", false}, {false, false, "1", true},
        {true, true, "0", false}, {true, false, "1", true},
    };
    for (const BooleanCase& row : cases) {
        SCOPED_TRACE(row.text + (row.defaultValue ? " default true" : " default false"));
        BooleanParameter parameter("removeTed", "Remove equipment", "Ask to remove the fixture", row.defaultValue);
        parameter.SetValue(row.before ? "1" : "0");
        parameter.SetValue(row.text);
        EXPECT_EQ(parameter.GetValue(), row.expected);
    }
}

TEST(BooleanParameterSetValue, RefusesAnythingElseWithTheTextItWasGiven) {
    // The text is matched whole and not read as a number: "01" and " 1" are refused although both
    // would convert to 1. "%s%n" has to reach the message unchanged, which fails if the text is
    // ever used as a format string.
    for (const std::string text : {"true", "false", "2", "01", " 1", "yes", "%s%n"}) {
        SCOPED_TRACE(text);
        BooleanParameter parameter("removeTed", "Remove equipment", "Ask to remove the fixture", false);
        // Starting from true, the opposite of the default, lets the last check tell a kept value
        // from one reset to the default.
        parameter.SetValue("1");
        try {
            parameter.SetValue(text);
            ADD_FAILURE() << "accepted";
        } catch (const FrontendError& error) {
            EXPECT_EQ(error.GetDescription(), "Parameter outside acceptable range");
            EXPECT_EQ(error.GetText2(), "You entered " + text + ", please enter either true(1) or false(0).\n");
        }
        EXPECT_TRUE(parameter.GetValue());
    }
}

TEST(BooleanParameterSet, ReplacesTextsAndDefaultButNotTheValue) {
    BooleanParameter parameter;
    EXPECT_FALSE(parameter.GetValue());
    EXPECT_EQ(parameter.GetDefaultValue(), "0");
    parameter.SetValue("1");
    parameter.Set("extFreq", "Extended frequencies", "Use the extended frequency set", false);
    EXPECT_TRUE(parameter.GetValue());
    parameter.Set("noiseTest", "Noise test", "Also check the other input");
    EXPECT_EQ(parameter.GetName(), "noiseTest");
    EXPECT_EQ(parameter.GetDefaultValue(), "0");
    parameter.SetDefaultValue(true);
    EXPECT_EQ(parameter.GetDefaultValue(), "1");
}

TEST(BooleanParameterXml, WritesTheDefaultAsOneAndNoValue) {
    BooleanParameter parameter("removeTed", "Remove equipment", "Ask to remove the fixture", true);
    parameter.SetValue("0");
    XmlObject element = parameter.ToXml();
    EXPECT_EQ(element.GetTag(), "parameter");
    const std::vector<XmlObject::Attribute> expected = {
        {"name", "removeTed"}, {"caption", "Remove equipment"}, {"description", "Ask to remove the fixture"},
        {"type", "bool"},      {"defaultValue", "1"},
    };
    EXPECT_EQ(element.GetAttributes(), expected);
}

class BooleanParameterFile : public ::testing::Test {
protected:
    std::string Save(const BooleanParameter& parameter) {
        optstream out(path.c_str());
        out << static_cast<const Persistent*>(&parameter);
        // Closing comes before the file is opened for reading, so that buffered output is in it
        // and good() covers the final write too.
        out.close();
        EXPECT_TRUE(out.good());
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::unique_ptr<BooleanParameter> Load(const std::string& bytes) {
        iptstream in(directory.WriteFile("loaded", bytes).c_str());
        return std::unique_ptr<BooleanParameter>(ReadOwned<BooleanParameter>(in));
    }

    // Must stay declared before `path`, whose initializer calls directory.Path().
    TempDirectory directory;
    std::string path = directory.Path() + "/saved";
};

TEST_F(BooleanParameterFile, RestoresTextsDefaultAndValue) {
    // Default and value differ, so a load that swapped the two would be noticed.
    BooleanParameter original("loopbackToMic", "Loop back to microphone", "Tone returns on the microphone", true);
    original.SetValue("0");
    std::unique_ptr<BooleanParameter> loaded = Load(Save(original));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ToXml().GetXmlString(), original.ToXml().GetXmlString());
    EXPECT_FALSE(loaded->GetValue());
}

TEST_F(BooleanParameterFile, ReadsAnyNonZeroByteAsTrue) {
    BooleanParameter original("loopbackToMic", "Loop back to microphone", "Tone returns on the microphone", false);
    std::string bytes = Save(original);
    // The default and the value are the last two bytes, one each.
    ASSERT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
    bytes[bytes.size() - 2] = '\x02';
    bytes[bytes.size() - 1] = '\x02';
    std::unique_ptr<BooleanParameter> loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDefaultValue(), "1");
    EXPECT_TRUE(loaded->GetValue());
}

}  // namespace
