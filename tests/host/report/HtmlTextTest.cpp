// The texts the HTML report and its inline SVG charts carry.
#include <gtest/gtest.h>

#include <string>

#include "host/report/HtmlText.h"
#include "host/report/XmlText.h"

namespace {

TEST(HtmlText, EscapesMarkupAndKeepsBreaksOnlyWhereAsked) {
    const struct {
        std::string text;
        std::string html;
    } cases[] = {
        {"Line & <b>\"Mic\"</b> 'L'", "Line &amp; &lt;b&gt;&quot;Mic&quot;&lt;/b&gt; &#39;L&#39;"},
        {"tab\t line\n return\r", "tab\t line\n return\r"},
        {std::string("nul\0 bell\x07 escape\x1b", 18), "nul? bell? escape?"},
        {"\xc3\xa4 stays", "\xc3\xa4 stays"},
    };
    for (const auto& each : cases) EXPECT_EQ(HtmlText(each.text), each.html) << each.text;
    EXPECT_EQ(HtmlWithBreaks("one<br>two <b>"), "one<br>two &lt;b&gt;");
}

// The page and the result files are both XML where it counts: one rule for the controls.
TEST(HtmlText, TakesTheSameControlsAsTheResultFiles) {
    for (int code = 0; code < 0x20; ++code) {
        const std::string control(1, static_cast<char>(code));
        EXPECT_EQ(HtmlText(control), XmlSafe(control)) << "control " << code;
        EXPECT_EQ(HtmlText(control), std::string(1, XmlCharacter(control[0]))) << "control " << code;
    }
}

}  // namespace
