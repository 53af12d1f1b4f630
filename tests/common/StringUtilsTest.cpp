#include "common/StringUtils.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/StringTokenizer.h"
#include "common/TimeUtils.h"

TEST(Strnumcmp, OrdersEmbeddedNumbersByValue) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"x2", "x10", -1}, {"x10", "x9", 1},  {"x10", "x10", 0}, {"Audio0", "Audio1", -1}, {"a", "b", -1},
        {"a", "a1", -1},   {"x007", "x7", 0}, {"x8", "x008", 0}, {"intspk0", "Audio0", 1}, {"", "", 0},
    };
    for (const Case& c : cases) {
        int order = strnumcmp(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(CompareNocase, IgnoresCaseOverTheWholeText) {
    EXPECT_EQ(compare_nocase("getDiagVersion", "GETDIAGVERSION"), 0);
    EXPECT_NE(compare_nocase("getDiagVersion", "getDiagVersionX"), 0);
    EXPECT_NE(compare_nocase("id", "idResult"), 0);
    // With a limit of 3 the differing last letters are not reached.
    EXPECT_EQ(compare_nocase("abcX", "ABCy", 3), 0);
}

TEST(Strprintf, FormatsLongTexts) {
    std::string long_text(5000, 'z');
    EXPECT_EQ(strprintf("%s-%d", long_text.c_str(), 7), long_text + "-7");
    EXPECT_EQ(strprintf(" (%s #%d)", "try", 2), " (try #2)");
}

TEST(Stringdup, CopiesForArrayDelete) {
    std::unique_ptr<char[]> copy(stringdup(std::string("reply")));
    EXPECT_STREQ(copy.get(), "reply");
    // A null pointer gives an empty string that is still allocated, so the caller can always use
    // delete[].
    std::unique_ptr<char[]> empty(stringdup(static_cast<const char*>(nullptr)));
    EXPECT_STREQ(empty.get(), "");
}

TEST(StringTokenizer, SplitsAndRemembersSeparators) {
    StringTokenizer tokens("10-2*3+", "+-*/");
    ASSERT_TRUE(tokens.HasMoreTokens());
    EXPECT_EQ(tokens.NextToken(), "10");
    EXPECT_EQ(tokens.GetLastSeparator(), '-');
    EXPECT_EQ(tokens.LeftOverString(), "2*3+");
    EXPECT_EQ(tokens.NextToken(), "2");
    EXPECT_EQ(tokens.GetLastSeparator(), '*');
    EXPECT_EQ(tokens.NextToken(), "3");
    EXPECT_EQ(tokens.GetLastSeparator(), '+');
    EXPECT_EQ(tokens.LeftOverString(), "");
    // The text ended in a separator, so one empty token is still to come although nothing is left
    // over. That token ends at the end of the text, hence the separator '\0'.
    EXPECT_TRUE(tokens.HasMoreTokens());
    EXPECT_EQ(tokens.NextToken(), "");
    EXPECT_EQ(tokens.GetLastSeparator(), '\0');
    EXPECT_FALSE(tokens.HasMoreTokens());
    EXPECT_EQ(tokens.NextToken(), "");
}

TEST(StringTokenizer, KeepsEmptyTokensBetweenSeparators) {
    StringTokenizer tokens("a//b", "/");
    EXPECT_EQ(tokens.NextToken(), "a");
    EXPECT_EQ(tokens.NextToken(), "");
    EXPECT_EQ(tokens.NextToken(), "b");
    EXPECT_FALSE(tokens.HasMoreTokens());
}

TEST(ElapsedTimeString, FormatsHoursMinutesSeconds) {
    // Fractions are cut off, so 59.9 stays at 59 seconds; 3723 is 3600 + 2 * 60 + 3. Negative
    // times show as zero.
    EXPECT_EQ(GetElapsedTimeString(0), "00:00:00");
    EXPECT_EQ(GetElapsedTimeString(59.9), "00:00:59");
    EXPECT_EQ(GetElapsedTimeString(3723), "01:02:03");
    EXPECT_EQ(GetElapsedTimeString(-5), "00:00:00");
}
