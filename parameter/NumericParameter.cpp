#include "parameter/NumericParameter.h"

#include <climits>
#include <limits>
#include <utility>
#include <vector>

#include "common/Persist.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"

namespace {

// Raised inside an evaluation when a step leaves 64 bits; the public entry points turn it into
// the range refusal, which names the whole text the operator entered.
struct ExpressionOverflow {};

const char parenthesisText[] = "Malformed expression, Check your parenthesis.";
const char divideByZeroText[] = "Please don't divide by zero.";

long long Add(long long a, long long b) {
    long long sum = 0;
    // The builtin reports whether the exact sum fits; a plain signed addition that overflows would
    // be undefined behaviour.
    if (__builtin_add_overflow(a, b, &sum)) throw ExpressionOverflow();
    return sum;
}

long long Subtract(long long a, long long b) {
    long long difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) throw ExpressionOverflow();
    return difference;
}

long long Multiply(long long a, long long b) {
    long long product = 0;
    if (__builtin_mul_overflow(a, b, &product)) throw ExpressionOverflow();
    return product;
}

// The divisor is never 0 here; the one quotient that does not fit is LLONG_MIN / -1.
long long Divide(long long a, long long b) {
    if (a == LLONG_MIN && b == -1) throw ExpressionOverflow();
    return a / b;
}

long long ShiftLeft(long long number, int bits) {
    // LLONG_MAX >> bits is the largest number that still fits after the shift. The number comes
    // from ReadNumber and so is not negative, which is why only the upper end is tested.
    if (number > (LLONG_MAX >> bits)) throw ExpressionOverflow();
    return number << bits;
}

int DigitValue(char c, int base) {
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    return digit < base ? digit : -1;
}

// Tokens never hold a sign: + and - are separators. Reading stops at the first character that
// is not a digit, so a text that starts with anything else reads as 0.
long long ReadNumber(const std::string& text, std::size_t start, int base) {
    long long number = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        int digit = DigitValue(text[i], base);
        if (digit < 0) break;
        // Earlier digits move up one place before the new one is added: "1F" in base 16 becomes 1,
        // then 1 * 16 + 15 = 31. Too many digits raise the overflow instead of wrapping.
        number = Add(Multiply(number, base), digit);
    }
    return number;
}

// The shifts are powers of 1024, so "2K" is 2 << 10 = 2048. Only capitals count, and 0 means that
// there is no suffix.
int SuffixShift(char suffix) {
    if (suffix == 'G') return 30;
    if (suffix == 'M') return 20;
    if (suffix == 'K') return 10;
    return 0;
}

std::string WithoutBlanks(const std::string& text) {
    std::string compact;
    compact.reserve(text.size());
    // Blanks go wherever they stand, even between digits: "1 000" is read as 1000.
    for (char c : text)
        if (c != ' ' && c != '\t') compact += c;
    return compact;
}

long long CountLeading(const std::string& text, char c) {
    std::size_t count = text.find_first_not_of(c);
    // No other character found means that the text consists of c alone or is empty; its size is
    // right for both.
    return static_cast<long long>(count == std::string::npos ? text.size() : count);
}

long long CountTrailing(const std::string& text, char c) {
    std::size_t last = text.find_last_not_of(c);
    return static_cast<long long>(last == std::string::npos ? text.size() : text.size() - last - 1);
}

}  // namespace

template <class T>
NumericParameter<T>::NumericParameter() {
    MakeDefaultValueString();
}

template <class T>
void NumericParameter<T>::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    (void)version;
    Parameter::ReadAndWrite(stream, dir, 0);
    // Here the value comes before the default, unlike in the boolean and enumeration parameters.
    // Both directions run through these calls, so the order must stay.
    Persist(stream, dir, value);
    Persist(stream, dir, defaultValue);
    Persist(stream, dir, minimum);
    Persist(stream, dir, maximum);
    Persist(stream, dir, defaultText);
}

template <class T>
void NumericParameter<T>::CopyFromPointer(const Persistent* other) {
    CopyFromPointerAs(this, other);
}

template <class T>
XmlObject NumericParameter<T>::ToXml() {
    XmlObject element = Parameter::ToXml();
    element.AddAttribute(xmldef::min, std::to_string(minimum));
    element.AddAttribute(xmldef::max, std::to_string(maximum));
    return element;
}

template <class T>
void NumericParameter<T>::SetValue(std::string text) {
    if (text.empty()) {
        value = defaultValue;
        return;
    }
    value = CalculateFromString(text);
    // Text that is no number reads as 0, so a 0 counts only when entered as exactly "0"; "abc" is
    // refused, and so is "5-5". The upper limit applies only if it lies above the minimum: with
    // both at 0, 500 is accepted.
    bool refused = (value == 0 && text != "0") || value < minimum || (maximum > minimum && value > maximum);
    if (refused) throw RangeError(text);
}

template <class T>
std::string NumericParameter<T>::GetType() {
    return xmldef::int_x;
}

template <class T>
void NumericParameter<T>::Set(std::string name, std::string caption, std::string description, T newDefault,
                              T newMinimum, T newMaximum) {
    Parameter::Set(std::move(name), std::move(caption), std::move(description));
    defaultValue = newDefault;
    // defaultText is a copy of the default in text form, so it has to be made anew whenever
    // defaultValue changes.
    MakeDefaultValueString();
    minimum = newMinimum;
    maximum = newMaximum;
}

template <class T>
T NumericParameter<T>::CalculateFromString(std::string text) {
    try {
        // Only the overflow is translated here; complaints about parentheses or a zero divisor
        // pass through with their own text.
        return CheckedResult(Evaluate(text, 0), text);
    } catch (const ExpressionOverflow&) {
        throw RangeError(text);
    }
}

template <class T>
T NumericParameter<T>::ReplaceMaxMin(std::string token, StringTokenizer& tokenizer) {
    try {
        // Evaluates a single operand, not a whole expression. If the token opens a group, the
        // tokenizer supplies the rest of it, but an error names just the token.
        return CheckedResult(Operand(token, tokenizer, 0), token);
    } catch (const ExpressionOverflow&) {
        throw RangeError(token);
    }
}

template <class T>
void NumericParameter<T>::MakeDefaultValueString() {
    defaultText = std::to_string(defaultValue);
}

template <class T>
FrontendError NumericParameter<T>::RangeError(const std::string& text) const {
    return FrontendError(parameterRangeCaption, "You entered " + text + ", please enter a value between " +
                                                    std::to_string(minimum) + " and " + std::to_string(maximum));
}

template <class T>
T NumericParameter<T>::CheckedResult(long long result, const std::string& text) const {
    // Steps may exceed T as long as the result fits: 3000000000/2 gives 1500000000, which an int
    // can hold. The test must precede the cast, which would otherwise change the number silently.
    if (result < std::numeric_limits<T>::min() || result > std::numeric_limits<T>::max()) throw RangeError(text);
    return static_cast<T>(result);
}

template <class T>
long long NumericParameter<T>::Evaluate(const std::string& text, int nesting) {
    std::string compact = WithoutBlanks(text);
    // An empty text, such as the inside of "()", counts as 0.
    if (compact.empty()) return 0;
    StringTokenizer tokenizer(compact, "+-*/");
    std::vector<long long> terms{Term(tokenizer, nesting)};
    std::vector<char> signs;
    while (tokenizer.HasMoreTokens()) {
        // Term stops at a + or - without taking the next token, so the tokenizer still reports
        // that sign. It must be read before the next Term call moves on.
        signs.push_back(tokenizer.GetLastSeparator());
        terms.push_back(Term(tokenizer, nesting));
    }
    // A + or - takes everything after it as its right operand (10-2-3 is 10-(2-3)); folding the
    // terms from the right gives that without one nested call per sign.
    long long result = terms.back();
    // There is one sign fewer than terms, and sign i stands between terms i and i + 1. For 10-2-3
    // the result starts at 3, becomes 2-3 = -1 and then 10-(-1) = 11.
    for (std::size_t i = signs.size(); i-- > 0;)
        result = signs[i] == '+' ? Add(terms[i], result) : Subtract(terms[i], result);
    return result;
}

// Operands joined by * and /, left to right, up to the next + or - or the end of the text.
template <class T>
long long NumericParameter<T>::Term(StringTokenizer& tokenizer, int nesting) {
    long long product = Operand(tokenizer.NextToken(), tokenizer, nesting);
    while (tokenizer.HasMoreTokens()) {
        // The separator has to be saved before NextToken, which moves the tokenizer past it.
        char separator = tokenizer.GetLastSeparator();
        if (separator == '+' || separator == '-') break;
        long long operand = Operand(tokenizer.NextToken(), tokenizer, nesting);
        if (separator == '*') {
            product = Multiply(product, operand);
            continue;
        }
        if (operand == 0) throw FrontendError(parameterRangeCaption, divideByZeroText);
        // Integer division drops the fraction at once, so order counts: 7/2*2 is 3*2 = 6.
        product = Divide(product, operand);
    }
    return product;
}

template <class T>
long long NumericParameter<T>::Operand(const std::string& token, StringTokenizer& tokenizer, int nesting) {
    // Groups come first because a token such as "(2K" also ends in a suffix letter, which belongs
    // to the number inside.
    if (!token.empty() && token.front() == '(') return Group(token, tokenizer, nesting);
    if (token == "MAX") return maximum;
    if (token == "MIN") return minimum;
    // The suffix letter ends the decimal reading by itself.
    int shift = token.empty() ? 0 : SuffixShift(token.back());
    if (shift) return ShiftLeft(ReadNumber(token, 0, 10), shift);
    if (token.compare(0, 2, "0x") == 0) return ReadNumber(token, 2, 16);
    return ReadNumber(token, 0, 10);
}

// Collects the tokens up to the parenthesis that closes the group, then evaluates its inside.
// Each level evaluates its text once more, so the depth bound also bounds the time.
template <class T>
long long NumericParameter<T>::Group(const std::string& token, StringTokenizer& tokenizer, int nesting) {
    if (nesting >= maxGroupDepth) throw FrontendError(parameterRangeCaption, parenthesisText);
    std::string group = token.substr(1);
    std::string latest = group;
    // The parenthesis cut off above is already open, hence 1. For "(2+3)*4" the tokens "2" and
    // "3)" are collected, the depth falls to 0, and "*4" is left to Term.
    long long depth = 1;
    for (;;) {
        depth += CountLeading(latest, '(');
        if (depth > maxGroupDepth) throw FrontendError(parameterRangeCaption, parenthesisText);
        depth -= CountTrailing(latest, ')');
        if (depth < 1) break;
        // The text ended with a parenthesis still open.
        if (!tokenizer.HasMoreTokens()) throw FrontendError(parameterRangeCaption, parenthesisText);
        char separator = tokenizer.GetLastSeparator();
        latest = tokenizer.NextToken();
        // The tokenizer removed the operator, so it is put back for the second evaluation.
        group += separator;
        group += latest;
    }
    // The last character is the parenthesis that closes this group; only the inside is evaluated.
    group.pop_back();
    return Evaluate(group, nesting + 1);
}

// The member templates are defined in this source file, so a type other than int needs its own
// line here or its users will not link.
template class NumericParameter<int>;
