#include "common/XmlObject.h"

#include <gtest/gtest.h>

#include "common/VokError.h"

TEST(XmlObject, RoundTripKeepsOrderAndEscapes) {
    XmlObject element;
    element.SetTag("test");
    element.SetAttribute("name", "a&b <c> \"d\" 'e'");
    element.SetAttribute("count", 42);
    element.SetContent("x < y & z > 'w' \"v\"");
    XmlObject child;
    child.SetTag("child");
    element.AddObject(child);
    std::string text = element.GetXmlString();
    EXPECT_EQ(text,
              "<test name=\"a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;\" count=\"42\">"
              "x &lt; y &amp; z &gt; &apos;w&apos; &quot;v&quot;<child/></test>");
    XmlObject parsed(text);
    EXPECT_EQ(parsed.GetAttributeValue("name", ""), "a&b <c> \"d\" 'e'");
    EXPECT_EQ(parsed.GetContent(), "x < y & z > 'w' \"v\"");
    ASSERT_EQ(parsed.GetAttributes().size(), 2u);
    EXPECT_EQ(parsed.GetAttributes()[1].first, "count");
    EXPECT_EQ(parsed.GetXmlString(), text);
}

TEST(XmlObject, EmptyTagWritesOnlyItsChildren) {
    XmlObject list;
    XmlObject first, second;
    first.SetTag("parameter");
    second.SetTag("parameter");
    second.SetAttribute("name", "b");
    list.AddObject(first);
    list.AddObject(second);
    XmlObject test;
    test.SetTag("test");
    test.AddObject(list);
    EXPECT_EQ(test.GetXmlString(), "<test><parameter/><parameter name=\"b\"/></test>");
    EXPECT_EQ(XmlObject(test.GetXmlString()).FindObjects("parameter").size(), 2u);
}

TEST(XmlObject, SetAttributeReplacesInPlace) {
    XmlObject element;
    element.SetTag("e");
    element.SetAttribute("a", "1");
    element.SetAttribute("b", "2");
    element.SetAttribute("a", "3");
    EXPECT_EQ(element.GetXmlString(), "<e a=\"3\" b=\"2\"/>");
    EXPECT_TRUE(element.FindAttribute("b"));
    EXPECT_FALSE(element.FindAttribute("c"));
    EXPECT_EQ(element.GetAttributeValue("c", "fallback"), "fallback");
}

TEST(XmlObject, FindFirstMatchSearchesTheWholeTree) {
    XmlObject root("<a><b><c id=\"1\"/></b><c id=\"2\">text</c></a>");
    const XmlObject* any = root.FindFirstMatch("c", "");
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->GetAttributeValue("id", ""), "1");
    const XmlObject* withText = root.FindFirstMatch("c", "text");
    ASSERT_NE(withText, nullptr);
    EXPECT_EQ(withText->GetAttributeValue("id", ""), "2");
    EXPECT_EQ(root.FindFirstMatch("d", ""), nullptr);
}

TEST(XmlObject, MalformedTextRaisesVokError) {
    for (const char* text : {"", "plain words", "<a>", "<a></b>", "<a x=1/>", "<a/><b/>"})
        EXPECT_THROW(XmlObject{text}, VokError) << text;
}

TEST(XmlObject, DeepNestingIsRefusedNotOverflowed) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    EXPECT_THROW(XmlObject{deep}, VokError);
}

TEST(XmlObject, PropertyChildCarriesItsFacts) {
    XmlObject device;
    device.SetTag("device");
    device.AddProperty("bus", "Bus", 3, 0);
    XmlObject property = device.FindObjects("property").at(0);
    EXPECT_EQ(property.GetAttributeValue("name", ""), "bus");
    EXPECT_EQ(property.GetAttributeValue("caption", ""), "Bus");
    EXPECT_EQ(property.GetAttributeValue("value", ""), "3");
    EXPECT_EQ(property.GetAttributeValue("category", ""), "0");
}
