/*
 * Checks a parameter whose value is picked from a list of named options. The fixture builds one
 * source with three options, and the tests set it by option name, describe it as XML, save and
 * reload it, and copy it into another parameter. Option order matters throughout: the XML items
 * and the reloaded options are compared by position. Since the XML holds the default but not the
 * current value, the copy and reload tests compare GetValue separately.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/FrontendError.h"
#include "common/Persist.h"
#include "parameter/EnumerationParameter.h"
#include "simulator/machine/TempDirectory.h"

namespace {

class EnumerationParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.AddOption("Line", "Line in", "Record from the line input");
        source.AddOption("Mic", "Microphone", "Record from the microphone");
        source.AddOption("CD", "CD audio", "Record from the CD input");
    }

    // The default is given here before SetUp has added an option, so it cannot be checked against
    // the list at this point.
    EnumerationParameter source{"RecSrc", "Recording source", "Input that records the loopback", "Line"};
};

TEST_F(EnumerationParameterTest, StartsAtItsDefault) {
    EXPECT_EQ(source.GetValue(), "Line");
    EXPECT_EQ(source.GetDefaultValue(), "Line");
    EXPECT_EQ(source.GetType(), "enum");
}

TEST_F(EnumerationParameterTest, TakesAnOptionNameOrTheDefault) {
    source.SetValue("Mic");
    EXPECT_EQ(source.GetValue(), "Mic");
    source.SetValue("CD");
    EXPECT_EQ(source.GetValue(), "CD");
    source.SetValue("");
    EXPECT_EQ(source.GetValue(), "Line");
}

TEST_F(EnumerationParameterTest, RefusesOtherTextsAndKeepsTheValue) {
    source.SetValue("Mic");
    // Only an exact option name counts: "mic" differs in case, "Mic " has a trailing space, and
    // "Microphone" is the caption of an option and not its name.
    for (const std::string text : {"mic", "MIC", "Microphone", "Mic ", "Speaker"}) {
        SCOPED_TRACE(text);
        try {
            source.SetValue(text);
            ADD_FAILURE() << "accepted";
        } catch (const FrontendError& error) {
            EXPECT_EQ(error.GetDescription(), "Parameter outside acceptable range");
            EXPECT_EQ(error.GetText2(), "You entered '" + text + "', please enter a value from the list instead.\n");
        }
        EXPECT_EQ(source.GetValue(), "Mic");
    }
}

TEST_F(EnumerationParameterTest, DoesNotCheckTheDefaultAgainstTheOptions) {
    // Set replaces the default but leaves the current value and the three options alone. The new
    // default shows only once an empty text asks for it, and it is then taken even though no
    // option is called "Aux".
    source.Set("RecSrc", "Recording source", "Input that records the loopback", "Aux");
    EXPECT_EQ(source.GetValue(), "Line");
    source.SetValue("");
    EXPECT_EQ(source.GetValue(), "Aux");
    EXPECT_EQ(source.GetOptions().size(), 3u);
}

TEST_F(EnumerationParameterTest, WritesOneTextItemPerOptionInOrder) {
    XmlObject element = source.ToXml();
    EXPECT_EQ(element.GetTag(), "parameter");
    const std::vector<XmlObject::Attribute> attributes = {
        {"name", "RecSrc"}, {"caption", "Recording source"}, {"description", "Input that records the loopback"},
        {"type", "enum"},   {"defaultValue", "Line"},
    };
    EXPECT_EQ(element.GetAttributes(), attributes);
    const std::vector<std::vector<XmlObject::Attribute>> items = {
        {{"name", "Line"}, {"caption", "Line in"}, {"description", "Record from the line input"}},
        {{"name", "Mic"}, {"caption", "Microphone"}, {"description", "Record from the microphone"}},
        {{"name", "CD"}, {"caption", "CD audio"}, {"description", "Record from the CD input"}},
    };
    ASSERT_EQ(element.GetObjects().size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(element.GetObjects()[i].GetTag(), "textItem");
        EXPECT_EQ(element.GetObjects()[i].GetAttributes(), items[i]);
    }
}

TEST_F(EnumerationParameterTest, SavedAndLoadedKeepsDefaultValueAndOptionsInOrder) {
    // A value other than the default "Line" shows that both are stored, each in its own place.
    source.SetValue("CD");
    TempDirectory directory;
    const std::string path = directory.Path() + "/enumeration";
    {
        optstream out(path.c_str());
        out << static_cast<const Persistent*>(&source);
        out.close();
        ASSERT_TRUE(out.good());
    }
    iptstream in(path.c_str());
    std::unique_ptr<EnumerationParameter> loaded(ReadOwned<EnumerationParameter>(in));
    ASSERT_NE(loaded, nullptr);
    // Reading must use up exactly what was written; bytes left over would be taken for the start
    // of whatever followed in a longer file.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded->GetName(), "RecSrc");
    EXPECT_EQ(loaded->GetCaption(), "Recording source");
    EXPECT_EQ(loaded->GetDescription(), "Input that records the loopback");
    EXPECT_EQ(loaded->GetDefaultValue(), "Line");
    EXPECT_EQ(loaded->GetValue(), "CD");
    ASSERT_EQ(loaded->GetOptions().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded->GetOptions()[i].GetName(), source.GetOptions()[i].GetName());
        EXPECT_EQ(loaded->GetOptions()[i].GetCaption(), source.GetOptions()[i].GetCaption());
        EXPECT_EQ(loaded->GetOptions()[i].GetDescription(), source.GetOptions()[i].GetDescription());
    }
}

TEST_F(EnumerationParameterTest, CopyFromPointerCopiesOnlyAnEnumeration) {
    EnumerationParameter target("format", "Recording format", "Mono or stereo", "Stereo");
    EnumOption option("Mono", "Mono", "One channel");
    // An EnumOption is a different class and is ignored, and copying from itself must not disturb
    // the target. The target has no options yet, so any taken over by mistake would show up.
    target.CopyFromPointer(&option);
    target.CopyFromPointer(&target);
    EXPECT_EQ(target.GetName(), "format");
    EXPECT_TRUE(target.GetOptions().empty());

    source.SetValue("Mic");
    target.CopyFromPointer(&source);
    // Equal XML covers the texts, the default and the options with their order.
    EXPECT_EQ(target.ToXml().GetXmlString(), source.ToXml().GetXmlString());
    EXPECT_EQ(target.GetValue(), "Mic");
}

}  // namespace
