#pragma once
#include <string>

#include "common/FrontendError.h"
#include "common/StringTokenizer.h"
#include "parameter/Parameter.h"

// An integer setting with a default and limits. The host's text is an expression: integers
// (decimal, "0x" hexadecimal, K/M/G suffixes), + - * /, parentheses and the words MAX and MIN
// for the parameter's own limits. Only NumericParameter<int> is built.
//
// Evaluation runs in 64 bits and refuses, with the range text, anything that leaves 64 bits on
// the way or T at the end, so no text can make the arithmetic overflow. Groups nest at most
// maxGroupDepth deep, and + and - are folded without recursion, so neither the stack nor the
// time grows out of hand with one long attribute.
template <class T>
class NumericParameter : public Parameter {
public:
    // Groups deeper than this are refused as malformed; real limits use two or three.
    static constexpr int maxGroupDepth = 64;

    NumericParameter();
    NumericParameter(const NumericParameter& other) = default;
    ~NumericParameter() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    // Not registered: test parameters are never saved.
    std::string GetRealClassName() const override { return "NumericParameter < T >"; }
    Persistent* CreateCopy() const override { return new NumericParameter(*this); }

    // The parameter element followed by min and max.
    XmlObject ToXml() override;
    // "" restores the default. Otherwise the text's result becomes the value and is refused when
    // it is 0 from a text other than "0", below the minimum, or above a maximum that is greater
    // than the minimum. A refused result stays in the value; a text without a result in range of
    // T leaves the value as it was.
    void SetValue(std::string text) override;
    std::string GetDefaultValue() override { return defaultText; }
    std::string GetType() override;

    using Parameter::Set;
    // The texts, the default and the limits; the current value stays.
    void Set(std::string name, std::string caption, std::string description, T newDefault, T newMinimum, T newMaximum);
    T GetValue() const { return value; }

    // The text's value; raises FrontendError for a malformed group, a division by zero or a
    // result outside T.
    T CalculateFromString(std::string text);
    // One operand: a group (read on from `tokenizer` up to its closing parenthesis), MAX, MIN,
    // a K/M/G or "0x" number, or a decimal number; a text that is none of these reads as 0.
    T ReplaceMaxMin(std::string token, StringTokenizer& tokenizer);

private:
    void MakeDefaultValueString();
    FrontendError RangeError(const std::string& text) const;
    T CheckedResult(long long result, const std::string& text) const;
    long long Evaluate(const std::string& text, int nesting);
    long long Term(StringTokenizer& tokenizer, int nesting);
    long long Operand(const std::string& token, StringTokenizer& tokenizer, int nesting);
    long long Group(const std::string& token, StringTokenizer& tokenizer, int nesting);

    T value{};
    T defaultValue{};
    T minimum{};
    T maximum{};
    std::string defaultText;
};

extern template class NumericParameter<int>;
