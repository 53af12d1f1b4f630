/*
 * Checks the XML with which a test describes itself: its attributes and their order, its flags,
 * and the parameters listed beneath it. The fixture turns GetXmlString() back into an XmlObject,
 * so the checks compare parsed names and values rather than raw text, except for the retries
 * parameter, which is matched as written. Parameters appear after SetParameters() has been called,
 * either directly or during a run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "tests/test/RunFixtures.h"
#include "tests/test/ScriptedTest.h"

namespace {

class TestCatalog : public ComponentFixture {
protected:
    // Builds the XML anew on every call, so an element fetched earlier does not reflect later
    // changes to the test.
    XmlObject Catalog() { return XmlObject(test.GetXmlString()); }

    ScriptedTest test{&device};
};

// The order matters, because it is compared with the attribute order in the XML. runMeNow is left
// out: it is written only when set, while these eleven are present even as "0".
const std::vector<std::string> flagOrder = {xmldef::interactive, xmldef::requiresMedia, xmldef::requiresEquipment,
                                            xmldef::quick,       xmldef::complete,      xmldef::requiresWindow,
                                            xmldef::localOnly,   xmldef::singleThread,  xmldef::destructive,
                                            xmldef::romTest,     xmldef::fieldtest};

}  // namespace

TEST_F(TestCatalog, PlainTestHasNamesFlagsRetriesAndParameters) {
    test.SetParameters();
    XmlObject element = Catalog();
    EXPECT_EQ(element.GetTag(), xmldef::test);
    std::vector<std::string> expected = {xmldef::name, xmldef::caption, xmldef::description};
    expected.insert(expected.end(), flagOrder.begin(), flagOrder.end());
    EXPECT_EQ(AttributeNames(element), expected);
    EXPECT_EQ(element.GetAttributeValue(xmldef::caption), "Scripted test");
    for (const std::string& flag : flagOrder) EXPECT_EQ(element.GetAttributeValue(flag), "0") << flag;

    std::vector<XmlObject> parameters = element.FindObjects(xmldef::parameter);
    ASSERT_EQ(parameters.size(), 3u);
    // Counting children of all tags, not just parameters, shows that the element holds nothing
    // besides the three.
    EXPECT_EQ(element.GetObjects().size(), 3u);
    EXPECT_EQ(parameters[0].GetXmlString(),
              "<parameter name=\"retries\" caption=\"Retries\" description=\"Number of retries if test fails\" "
              "type=\"int\" min=\"0\" max=\"5\" defaultValue=\"1\"/>");
    EXPECT_EQ(parameters[1].GetAttributeValue(xmldef::name), "level");
    EXPECT_EQ(parameters[2].GetAttributeValue(xmldef::name), "loud");
}

TEST_F(TestCatalog, EachFlagSetsItsOwnAttribute) {
    for (const std::string& flag : flagOrder) {
        // A fresh test per flag keeps earlier flags from adding up, so exactly one of the eleven
        // may read "1" in each round. This catches two flags swapped or wired to the same
        // attribute.
        ScriptedTest subject(&device);
        subject.Flag(flag) = true;
        XmlObject element(subject.GetXmlString());
        for (const std::string& other : flagOrder)
            EXPECT_EQ(element.GetAttributeValue(other), other == flag ? "1" : "0") << flag << " set, " << other;
        EXPECT_FALSE(element.FindAttribute(xmldef::runMeNow));
    }
}

TEST_F(TestCatalog, OptionalAttributesOnlyWhenTheyHaveSomethingToSay) {
    test.SetDisableUITime(0);
    XmlObject plain = Catalog();
    EXPECT_FALSE(plain.FindAttribute(xmldef::runMeNow));
    EXPECT_FALSE(plain.FindAttribute(xmldef::disableUITime));
    EXPECT_FALSE(plain.FindAttribute(xmldef::unavailable));

    test.Flag(xmldef::runMeNow) = true;
    test.SetDisableUITime(30);
    test.SetUnavailable("No sound card");
    XmlObject element = Catalog();
    std::vector<std::string> names = AttributeNames(element);
    // The optional attributes come after the fixed ones, in this order. Stepping back three is
    // valid because name, caption, description and the flags are there in any case.
    std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{xmldef::runMeNow, xmldef::disableUITime, xmldef::unavailable}));
    EXPECT_EQ(element.GetAttributeValue(xmldef::runMeNow), "1");
    EXPECT_EQ(element.GetAttributeValue(xmldef::disableUITime), "30");
    EXPECT_EQ(element.GetAttributeValue(xmldef::unavailable), "No sound card");

    // A negative time is left out just as 0 is; only the time changes here, the other two optional
    // attributes remain set.
    test.SetDisableUITime(-5);
    EXPECT_FALSE(Catalog().FindAttribute(xmldef::disableUITime));
}

TEST_F(TestCatalog, RomTestHasNoRetriesParameter) {
    test.Flag(xmldef::romTest) = true;
    test.SetParameters();
    std::vector<XmlObject> parameters = Catalog().FindObjects(xmldef::parameter);
    // Just level and loud remain, so level moves from index 1 to index 0.
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0].GetAttributeValue(xmldef::name), "level");
}

TEST_F(TestCatalog, ParametersStayListedOnceAfterRuns) {
    test.SetParameters();
    for (int run = 0; run < 3; ++run) {
        XmlObject request;
        request.SetTag(xmldef::runTest);
        test.Run(request);
    }
    // One direct call plus one in each of the three runs. If the calls piled up their three
    // parameters, the catalog would list 12 instead of 3.
    EXPECT_EQ(test.setParameterCalls, 4u);
    EXPECT_EQ(Catalog().FindObjects(xmldef::parameter).size(), 3u);
}
