/*
 * Checks an integer parameter whose texts are small arithmetic expressions. CalculateFromString
 * evaluates a text, with MIN and MAX standing for the parameter's limits, and ReplaceMaxMin reads
 * one operand from a tokenizer for it. SetValue evaluates the same way and then holds the result
 * against the limits. Refusals arrive as a FrontendError, whose second text tells a range,
 * parenthesis or division problem apart; RefusalText extracts it and RangeText builds the expected
 * range message. The remaining tests cover the default text, XML, copying and the stored fields.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/FrontendError.h"
#include "common/Persist.h"
#include "parameter/NumericParameter.h"
#include "simulator/machine/TempDirectory.h"

namespace {

const char rangeCaption[] = "Parameter outside acceptable range";
const char parenthesisText[] = "Malformed expression, Check your parenthesis.";
const char divideText[] = "Please don't divide by zero.";

// Takes the limits first and the default last, while Set wants the default before the limits; the
// call below reorders them.
NumericParameter<int> Limited(int minimum, int maximum, int defaultValue = 0) {
    NumericParameter<int> parameter;
    parameter.Set("mainVolume", "Main volume", "Master output level in percent", defaultValue, minimum, maximum);
    return parameter;
}

std::string RangeText(const std::string& text, int minimum, int maximum) {
    return "You entered " + text + ", please enter a value between " + std::to_string(minimum) + " and " +
           std::to_string(maximum);
}

// The second text of the FrontendError `action` raised; fails the test when it raised none or
// a refusal with another first text.
template <class Action>
std::string RefusalText(Action action) {
    try {
        action();
    } catch (const FrontendError& error) {
        EXPECT_EQ(error.GetDescription(), rangeCaption);
        return error.GetText2();
    }
    // ADD_FAILURE records the failure without leaving the function, so a value still has to be
    // returned. The empty text then fails the caller's comparison as well, and its loop goes on to
    // the next row.
    ADD_FAILURE() << "nothing was refused";
    return "";
}

std::string Repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

struct Evaluation {
    std::string text;
    int expected;
};

// Plus and minus apply to the whole rest of the expression, while times and divide run from left
// to right. So "10-2-3" is 10-(2-3) = 11 and "10-2+3" is 10-(2+3) = 5, but "100/7*7" is 14*7 = 98.
// Changing the grouping to the usual one changes these results.
TEST(NumericParameterEvaluation, GivesTheValueOfEachExpression) {
    // A missing or unreadable operand counts as 0, so "5--3" is 5-(0-3) = 8 and "abc" is 0, while
    // "7abc" keeps its leading 7. K, M and G multiply by powers of 1024. Case matters: "max" and
    // "0X10" give 0, and a hexadecimal number takes no suffix, so "0x10K" gives 0 too.
    const Evaluation cases[] = {
        {"2*(3+4)", 14},
        {"(2+3)*4", 20},
        {"((1+2)*3)", 9},
        {"8/3", 2},
        {"10-2-3", 11},
        {"10-2+3", 5},
        {"4K", 4096},
        {"1M", 1048576},
        {"1G", 1073741824},
        {"0x10", 16},
        {"0xfF", 255},
        {"MAX-10", 90},
        {"MIN", 0},
        {"MAX/MAX*7", 7},
        {"max", 0},
        {"100/7*7", 98},
        {"2*3*4/5", 4},
        {"7-8", -1},
        {"1-1-1", 1},
        {"5+", 5},
        {"5--3", 8},
        {"(7)", 7},
        {"((7))", 7},
        {"(1+(2)+3)", 6},
        {"(2)*(3)", 6},
        {"(1+2)*(3+4)-(5)", 16},
        {" 2 * ( 3 + 4 ) ", 14},
        {"\t4K", 4096},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"7abc", 7},
        {"0x", 0},
        {"0X10", 0},
        {"0x10K", 0},
        {"150", 150},
        // In 64 bits a step may leave int as long as the result comes back into it.
        {"1G+1G-1", INT_MAX},
        {"4294967296/2-1", INT_MAX},
        {"0-2147483648", INT_MIN},
        {"-2147483648", INT_MIN},
        {"0x7FFFFFFF", INT_MAX},
    };
    for (const Evaluation& row : cases) {
        SCOPED_TRACE(row.text);
        // The limits only supply MIN and MAX here. They do not restrict the result: "150"
        // evaluates to 150 although the maximum is 100.
        NumericParameter<int> parameter = Limited(0, 100);
        EXPECT_EQ(parameter.CalculateFromString(row.text), row.expected);
    }
}

struct Refusal {
    std::string text;
    std::string second;
};

TEST(NumericParameterEvaluation, RefusesMalformedDividingAndOverflowingExpressions) {
    auto range = [](const std::string& text) { return RangeText(text, INT_MIN, INT_MAX); };
    // The range rows fail at different widths. "65536*65536" is 2^32, which 32-bit arithmetic
    // would wrap to 0, and four such factors make 2^64, which would wrap to 0 in 64 bits. The last
    // row divides -2^63 by -1, whose result 2^63 does not fit in 64 bits. "1/0+(2" has two errors,
    // and the division is the one reported.
    const Refusal cases[] = {
        {"(1+2", parenthesisText},
        {"(", parenthesisText},
        {"((5)", parenthesisText},
        {"2*(3+4", parenthesisText},
        {"5/0", divideText},
        {"5/(2-2)", divideText},
        {"5/", divideText},
        {"5/abc", divideText},
        {"1/0+(2", divideText},
        {"2147483647+1", range("2147483647+1")},
        {"-2147483649", range("-2147483649")},
        {"4G", range("4G")},
        {"2G", range("2G")},
        {"65536*65536", range("65536*65536")},
        {"0xFFFFFFFFF", range("0xFFFFFFFFF")},
        {"0xFFFFFFFF", range("0xFFFFFFFF")},
        {"9223372036854775807+1", range("9223372036854775807+1")},
        {"99999999999999999999", range("99999999999999999999")},
        {"0xFFFFFFFFFFFFFFFFF", range("0xFFFFFFFFFFFFFFFFF")},
        {"8589934591G", range("8589934591G")},
        {"65536*65536*65536*65536", range("65536*65536*65536*65536")},
        {"((0-4611686018427387904)*2)/(0-1)", range("((0-4611686018427387904)*2)/(0-1)")},
    };
    for (const Refusal& row : cases) {
        SCOPED_TRACE(row.text);
        NumericParameter<int> parameter = Limited(INT_MIN, INT_MAX);
        EXPECT_EQ(RefusalText([&] { parameter.CalculateFromString(row.text); }), row.second);
    }
}

TEST(NumericParameterEvaluation, ReadsOneOperandWithTheLimits) {
    NumericParameter<int> parameter = Limited(-5, 100);
    StringTokenizer tokenizer("(2+3)*4", "+-*/");
    // The first token is only "(2", because the tokenizer splits at the plus inside the group.
    // ReplaceMaxMin therefore draws further tokens itself until the group closes, and leaves the
    // '*' as last separator so that the caller knows which operator comes next.
    EXPECT_EQ(parameter.ReplaceMaxMin(tokenizer.NextToken(), tokenizer), 5);
    EXPECT_EQ(tokenizer.GetLastSeparator(), '*');
    StringTokenizer words("MAX*MIN", "+-*/");
    EXPECT_EQ(parameter.ReplaceMaxMin(words.NextToken(), words), 100);
    EXPECT_EQ(parameter.ReplaceMaxMin(words.NextToken(), words), -5);
}

TEST(NumericParameterEvaluation, BoundsTheNestingOfGroups) {
    const std::string deepest =
        Repeated("(", NumericParameter<int>::maxGroupDepth) + "7" + Repeated(")", NumericParameter<int>::maxGroupDepth);
    NumericParameter<int> parameter = Limited(0, 100);
    EXPECT_EQ(parameter.CalculateFromString(deepest), 7);

    // One level beyond maxGroupDepth is already refused, with the same text as an unbalanced
    // parenthesis. The depths of 10000 would show a recursion that goes down before it checks the
    // bound, whether or not the groups are closed.
    const std::vector<std::string> tooDeep = {
        "(" + deepest + ")",
        Repeated("(", 10000),
        Repeated("(", 10000) + "1" + Repeated(")", 10000),
        Repeated("(1+", 10000) + "1" + Repeated(")", 10000),
        Repeated("(", 10000) + Repeated("1+", 5000) + "1",
    };
    for (const std::string& text : tooDeep) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(RefusalText([&] { parameter.CalculateFromString(text); }), parenthesisText);
    }
}

TEST(NumericParameterEvaluation, FinishesLongExpressionsQuickly) {
    const int terms = 50001;
    // Length alone must not count as nesting: 50001 terms in a row are accepted, and so are 20000
    // groups side by side, so the depth has to fall again when a group closes. The time limit
    // below is there for work that grows much faster than the length of the text.
    const Evaluation cases[] = {
        {Repeated("1+", terms - 1) + "1", terms},
        // Every minus takes the whole rest, so an odd chain of ones comes to 1.
        {Repeated("1-", terms - 1) + "1", 1},
        {"(" + Repeated("1+", terms - 1) + "1)", terms},
        {Repeated("((1))+", 20000) + "0", 20000},
        {Repeated("1*", terms - 1) + "1", 1},
        {Repeated("0", 100000) + "5", 5},
        {Repeated(" ", 100000) + "5", 5},
    };
    for (const Evaluation& row : cases) {
        SCOPED_TRACE(row.text.substr(0, 40));
        NumericParameter<int> parameter = Limited(0, 0);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(parameter.CalculateFromString(row.text), row.expected);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

struct Setting {
    std::string text;
    int minimum;
    int maximum;
    int expected;
};

TEST(NumericParameterSetValue, AcceptsResultsWithinTheLimits) {
    // An empty text takes the default, 42 here. The maximum applies only when it lies above the
    // minimum: with limits 0 and 0 the value 5000000 passes, and with 10 and 5 so does 1000.
    const Setting cases[] = {
        {"", 0, 100, 42},           {"0", 0, 100, 0},
        {"100", 0, 100, 100},       {"MAX-10", 0, 100, 90},
        {"MIN+5", 10, 100, 15},     {"2*(3+4)", 0, 100, 14},
        {"5000000", 0, 0, 5000000}, {"1G", 0, 0, 1073741824},
        {"1000", 10, 5, 1000},      {"-2147483648", INT_MIN, INT_MAX, INT_MIN},
        {"-3", -10, 10, -3},
    };
    for (const Setting& row : cases) {
        SCOPED_TRACE(row.text);
        NumericParameter<int> parameter = Limited(row.minimum, row.maximum, 42);
        parameter.SetValue(row.text);
        EXPECT_EQ(parameter.GetValue(), row.expected);
    }
}

TEST(NumericParameterSetValue, RefusesWithTheRangeTextAndKeepsTheRejectedResult) {
    // A result of 0 is accepted only from the exact text "0", so "MIN", "abc", "00" and " 0" are
    // refused although 0 lies within the limits. The minimum holds even where the maximum does not
    // apply: 3 is refused for limits 10 and 5. SetValue stores the result before it refuses, so
    // GetValue returns 150 after a refused "150".
    const Setting cases[] = {
        {"150", 0, 100, 150}, {"MIN", 0, 100, 0}, {"abc", 0, 100, 0},    {"00", 0, 100, 0},       {" 0", 0, 100, 0},
        {"3", 10, 5, 3},      {"0-1", 0, 0, -1},  {"-11", -10, 10, -11}, {"101", -100, 100, 101},
    };
    for (const Setting& row : cases) {
        SCOPED_TRACE(row.text);
        NumericParameter<int> parameter = Limited(row.minimum, row.maximum, 42);
        EXPECT_EQ(RefusalText([&] { parameter.SetValue(row.text); }), RangeText(row.text, row.minimum, row.maximum));
        EXPECT_EQ(parameter.GetValue(), row.expected);
    }
}

TEST(NumericParameterSetValue, LeavesTheValueWhenTheTextHasNoResult) {
    NumericParameter<int> parameter = Limited(0, 100);
    parameter.SetValue("33");
    // These texts fail during evaluation, before there is a result to store, so the earlier 33
    // stays. The range message names the parameter's own limits, 0 and 100, even when it was int
    // that overflowed.
    const Refusal cases[] = {
        {"4G", RangeText("4G", 0, 100)},
        {"65536*65536", RangeText("65536*65536", 0, 100)},
        {"(1+2", parenthesisText},
        {"5/0", divideText},
    };
    for (const Refusal& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(RefusalText([&] { parameter.SetValue(row.text); }), row.second);
        EXPECT_EQ(parameter.GetValue(), 33);
    }
}

TEST(NumericParameterSetValue, SetKeepsTheValueAndRebuildsTheDefaultText) {
    NumericParameter<int> parameter;
    EXPECT_EQ(parameter.GetDefaultValue(), "0");
    parameter.SetValue("7");
    parameter.Set("delay", "Prompt delay", "Seconds before the prompt", -250, -1000, 1000);
    EXPECT_EQ(parameter.GetValue(), 7);
    EXPECT_EQ(parameter.GetDefaultValue(), "-250");
    parameter.SetValue("");
    EXPECT_EQ(parameter.GetValue(), -250);
}

TEST(NumericParameterXml, WritesTheParameterElementWithTheLimits) {
    NumericParameter<int> parameter = Limited(-20, 100, 75);
    parameter.SetValue("50");
    XmlObject element = parameter.ToXml();
    EXPECT_EQ(element.GetTag(), "parameter");
    const std::vector<XmlObject::Attribute> expected = {
        {"name", "mainVolume"}, {"caption", "Main volume"}, {"description", "Master output level in percent"},
        {"type", "int"},        {"defaultValue", "75"},     {"min", "-20"},
        {"max", "100"},
    };
    EXPECT_EQ(element.GetAttributes(), expected);
    EXPECT_TRUE(element.GetObjects().empty());
}

TEST(NumericParameterCopy, CopiesEveryFieldAndIgnoresOtherObjects) {
    NumericParameter<int> original = Limited(1, 9, 5);
    original.SetValue("8");
    // CreateCopy hands over a new object that the caller has to delete.
    std::unique_ptr<Persistent> copy(original.CreateCopy());
    auto* numeric = dynamic_cast<NumericParameter<int>*>(copy.get());
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(numeric->GetValue(), 8);
    EXPECT_EQ(numeric->ToXml().GetXmlString(), original.ToXml().GetXmlString());

    NumericParameter<int> target;
    target.CopyFromPointer(&original);
    EXPECT_EQ(target.ToXml().GetXmlString(), original.ToXml().GetXmlString());
    EXPECT_EQ(target.GetValue(), 8);
    target.CopyFromPointer(&target);
    EXPECT_EQ(target.GetValue(), 8);
    // The name contains the letter T and not the actual type, even for int.
    EXPECT_EQ(target.GetRealClassName(), "NumericParameter < T >");
}

TEST(NumericParameterPersistence, WritesAndReadsItsFieldsAfterTheTexts) {
    TempDirectory directory;
    const std::string path = directory.Path() + "/numeric";
    NumericParameter<int> original = Limited(-3, 30, 12);
    original.SetValue("21");
    {
        optstream out(path.c_str());
        // Calls ReadAndWrite directly in both directions instead of streaming a pointer. That way
        // the fields alone are written, and no class has to be looked up by name to read them.
        original.ReadAndWrite(out, writeDirection, 0);
        out.close();
        ASSERT_TRUE(out.good());
    }
    NumericParameter<int> loaded;
    iptstream in(path.c_str());
    loaded.ReadAndWrite(in, readDirection, 0);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.GetValue(), 21);
    EXPECT_EQ(loaded.ToXml().GetXmlString(), original.ToXml().GetXmlString());
}

}  // namespace
