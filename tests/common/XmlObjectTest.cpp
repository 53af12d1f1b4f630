#include "common/XmlObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
    // Attributes come out in the order they were set, and content is written before the children
    // whatever the order of the calls. A child with neither content nor children closes itself.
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
    // list has no tag, so its children are written straight into the parent and no element stands
    // for list itself in the text.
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
    // The second value for a takes the place of the first, so a stays ahead of b instead of moving
    // to the end.
    element.SetAttribute("a", "3");
    EXPECT_EQ(element.GetXmlString(), "<e a=\"3\" b=\"2\"/>");
    EXPECT_TRUE(element.FindAttribute("b"));
    EXPECT_FALSE(element.FindAttribute("c"));
    EXPECT_EQ(element.GetAttributeValue("c", "fallback"), "fallback");
}

TEST(XmlObject, FindFirstMatchSearchesTheWholeTree) {
    // The c nested in b comes first in the text but lies one level deeper than the other.
    // Expecting id 1 therefore fixes the order of the search: it goes down into b before it looks
    // at b's sibling.
    XmlObject root("<a><b><c id=\"1\"/></b><c id=\"2\">text</c></a>");
    const XmlObject* any = root.FindFirstMatch("c", "");
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->GetAttributeValue("id", ""), "1");
    // An empty second argument accepts a c with any content, while "text" passes over the empty
    // first c and finds the second.
    const XmlObject* withText = root.FindFirstMatch("c", "text");
    ASSERT_NE(withText, nullptr);
    EXPECT_EQ(withText->GetAttributeValue("id", ""), "2");
    EXPECT_EQ(root.FindFirstMatch("d", ""), nullptr);
}

TEST(XmlObject, MalformedTextRaisesVokError) {
    // In turn: no text at all, no element, an element left open, an end tag of another name, an
    // attribute value without quotes, and a second root.
    for (const char* text : {"", "plain words", "<a>", "<a></b>", "<a x=1/>", "<a/><b/>"})
        EXPECT_THROW(XmlObject{text}, VokError) << text;
}

TEST(XmlObject, DeepNestingIsRefusedNotOverflowed) {
    // The text is well formed, so its depth of 100000 is the only reason to refuse it. A parser
    // that calls itself once per level could run out of stack here, which would end the process
    // instead of raising an error.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    EXPECT_THROW(XmlObject{deep}, VokError);
}

TEST(XmlObject, PropertyChildCarriesItsFacts) {
    XmlObject device;
    device.SetTag("device");
    device.AddProperty("bus", "Bus", 3, 0);
    // at(0) raises if the child is missing, so the test fails there instead of reading past the
    // end of the result.
    XmlObject property = device.FindObjects("property").at(0);
    EXPECT_EQ(property.GetAttributeValue("name", ""), "bus");
    EXPECT_EQ(property.GetAttributeValue("caption", ""), "Bus");
    EXPECT_EQ(property.GetAttributeValue("value", ""), "3");
    EXPECT_EQ(property.GetAttributeValue("category", ""), "0");
}

namespace {

// The writer's rules one character at a time, as the header states them: markup characters as
// entities, carriage returns as references everywhere, tabs and line ends as references inside
// attribute values.
std::string EscapedOneByOne(const std::string& text, bool attribute) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += attribute ? "&#10;" : "\n"; break;
            case '\t': out += attribute ? "&#9;" : "\t"; break;
            default: out += c;
        }
    }
    return out;
}

struct EscapeCase {
    const char* label;
    std::string text;
};

// Runs of plain text shorter and longer than the writer copies by hand, escapes at either end
// and side by side, and texts whose escapes make them many times longer than they were.
std::vector<EscapeCase> EscapeCases() {
    // The lengths 15, 16, 17 and 33 lie on both sides of 16 and 32. The 5000 ampersands grow to
    // 25000 characters, five for each.
    return {
        {"Empty", ""},
        {"OneEscape", "&"},
        {"SixteenPlain", std::string(16, 'p')},
        {"SeventeenPlain", std::string(17, 'p')},
        {"EscapesAtBothEnds", "<" + std::string(40, 'x') + ">"},
        {"EscapesSideBySide", "a&<>\"'\r\n\tb"},
        {"LongRunsBetweenEscapes", std::string(33, 'r') + "&" + std::string(15, 's') + "\"" + std::string(17, 't')},
        {"EveryByteEscaped", std::string(5000, '&')},
        {"LongPlainWithLineEnds", std::string(3000, 'w') + "\n" + std::string(3000, 'v') + "\t."},
    };
}

}  // namespace

TEST(XmlObject, WriterEscapesEachCharacterAndCopiesThePlainRunsBetween) {
    for (const EscapeCase& c : EscapeCases()) {
        XmlObject element;
        element.SetTag("e");
        element.SetAttribute("a", c.text);
        // A letter keeps content of blanks alone from being written as references.
        element.SetContent("c" + c.text);
        const std::string text = element.GetXmlString();
        // The same text is expected in two forms: a tab is "&#9;" in the attribute but a plain tab
        // in the content.
        EXPECT_EQ(text, "<e a=\"" + EscapedOneByOne(c.text, true) + "\">c" + EscapedOneByOne(c.text, false) + "</e>")
            << c.label;
        XmlObject parsed(text);
        // The fallback "absent" tells an attribute that was lost from one that is present and
        // empty, which matters for the Empty case.
        EXPECT_EQ(parsed.GetAttributeValue("a", "absent"), c.text) << c.label;
        EXPECT_EQ(parsed.GetContent(), "c" + c.text) << c.label;
    }
}

TEST(XmlObject, ManyChildrenAndAttributesKeepTheirOrder) {
    XmlObject root;
    root.SetTag("root");
    // Reserving room for 3 sets no limit: 40 children follow, and the list has to grow past the
    // reservation without losing or reordering any.
    root.ReserveObjects(3);
    std::string expected = "<root>";
    for (int i = 0; i < 40; ++i) {
        XmlObject child;
        child.SetTag("c");
        std::string attributes;
        for (int j = 0; j <= i; ++j) {
            // j stays below 100, so i * 100 + j differs for every attribute in the tree, and a
            // value that ends up in the wrong place shows in the comparison.
            child.AddAttribute("a" + std::to_string(j), std::to_string(i * 100 + j));
            attributes += " a" + std::to_string(j) + "=\"" + std::to_string(i * 100 + j) + "\"";
        }
        child.SetAttribute("a0", "first");
        // Makes the same change in the expected text. The first quote opens the value of a0, which
        // is i * 100 because j was 0: for i = 2 the three characters "200" become "first".
        attributes.replace(attributes.find('"') + 1, std::to_string(i * 100).size(), "first");
        // The child is moved into root, so its attributes have to be complete by now; it is not
        // used again.
        root.AddObject(std::move(child));
        expected += "<c" + attributes + "/>";
    }
    expected += "</root>";
    EXPECT_EQ(root.GetXmlString(), expected);
    EXPECT_EQ(XmlObject(expected).GetXmlString(), expected);
}
