// The texts the result files carry: UTF-8 that every reader takes, whatever the component sent.
#include <gtest/gtest.h>

#include <string>

#include "host/report/JsonText.h"
#include "host/report/Utf8Text.h"
#include "host/report/XmlText.h"

namespace {

// U+FFFD as its three UTF-8 bytes. The expected texts hold one for every byte that could not be
// kept.
const std::string fffd = "\xef\xbf\xbd";

// Replacement goes by byte, not by sequence, so the count of U+FFFD matters. In ED A0 80 the lead
// byte ED allows no second byte above 9F: it is replaced alone, then A0 and 80 are each strays,
// which makes three. F4 90 80 80 gives four in the same way, as F4 allows no second byte above 8F.
TEST(ReportText, ReplacesEachByteThatBeginsNoWellFormedSequence) {
    const struct {
        const char* what;
        std::string text;
        std::string valid;
    } cases[] = {
        {"ASCII", "Simulated OSS Mixer", "Simulated OSS Mixer"},
        {"two, three and four bytes", "\xc3\xa4 \xe2\x80\x94 \xf0\x9f\x94\x8a",
         "\xc3\xa4 \xe2\x80\x94 \xf0\x9f\x94\x8a"},
        {"the end of a driver name", "Mixer\xff\xfe", "Mixer" + fffd + fffd},
        {"a stray continuation byte", "a\x80z", "a" + fffd + "z"},
        {"cut short at the end", "end\xe2\x82", "end" + fffd + fffd},
        {"cut short by a blank", "\xe2\x82 x", fffd + fffd + " x"},
        {"overlong slash", "\xc0\xaf", fffd + fffd},
        {"overlong three bytes", "\xe0\x80\xaf", fffd + fffd + fffd},
        {"a surrogate", "\xed\xa0\x80", fffd + fffd + fffd},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"the last character", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"U+FFFD itself", fffd, fffd},
    };
    for (const auto& each : cases) EXPECT_EQ(ValidUtf8(each.text), each.valid) << each.what;
}

TEST(ReportText, XmlSafeAlsoTakesWhatXmlCannotCarry) {
    EXPECT_EQ(XmlSafe("bell\x07 tab\t line\n"), "bell? tab\t line\n");
    // Both are well-formed UTF-8, so here a whole character is replaced: three bytes become one
    // U+FFFD, not three.
    EXPECT_EQ(XmlSafe("\xef\xbf\xbe \xef\xbf\xbf"), fffd + " " + fffd) << "U+FFFE and U+FFFF";
    EXPECT_EQ(XmlSafe("Mixer\xff"), "Mixer" + fffd);
}

TEST(ReportText, JsonStringIsUtf8Too) { EXPECT_EQ(JsonString("Mixer\xff\"\x01"), "\"Mixer" + fffd + "\\\"\\u0001\""); }

}  // namespace
