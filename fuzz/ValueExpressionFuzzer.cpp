// NumericParameter<int>::SetValue with arbitrary expressions. An input is "MIN MAX" on its
// first line followed by the expression; without such a line the limits are 0 and 0 and the
// whole input is the expression. Every text either sets a value the limits allow or is
// refused with one of the three operator texts; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/FrontendError.h"
#include "fuzz/FuzzCheck.h"
#include "parameter/NumericParameter.h"
#include "parameter/Parameter.h"

namespace {

struct ExpressionInput {
    int minimum = 0;
    int maximum = 0;
    std::string text;
};

ExpressionInput Split(const std::string& data) {
    ExpressionInput input;
    input.text = data;
    std::size_t newline = data.find('\n');
    if (newline == std::string::npos) return input;
    std::string limits = data.substr(0, newline);
    int consumed = 0;
    if (std::sscanf(limits.c_str(), "%d %d%n", &input.minimum, &input.maximum, &consumed) != 2) return input;
    if (static_cast<std::size_t>(consumed) != limits.size()) return input;
    input.text = data.substr(newline + 1);
    return input;
}

bool IsRefusal(const FrontendError& error, const std::string& text) {
    if (std::string(error.what()) != parameterRangeCaption) return false;
    const std::string& reason = error.GetText2();
    return reason == "Malformed expression, Check your parenthesis." || reason == "Please don't divide by zero." ||
           reason.rfind("You entered " + text + ", please enter a value between ", 0) == 0;
}

bool Accepts(const ExpressionInput& input, int value) {
    if (input.text.empty()) return value == input.minimum;
    if (value == 0 && input.text != "0") return false;
    if (value < input.minimum) return false;
    return input.maximum <= input.minimum || value <= input.maximum;
}

// Sets `text` on a fresh parameter; false when it was refused.
bool TrySet(const ExpressionInput& input, const std::string& text, int& value) {
    NumericParameter<int> parameter;
    parameter.Set("limit", "Limit", "Limit", input.minimum, input.minimum, input.maximum);
    try {
        parameter.SetValue(text);
    } catch (const FrontendError& error) {
        FuzzCheck(IsRefusal(error, text), "a refusal carries the operator texts", text + " => " + error.GetText2());
        return false;
    }
    value = parameter.GetValue();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ExpressionInput input = Split(std::string(reinterpret_cast<const char*>(data), size));
    int value = 0;
    if (!TrySet(input, input.text, value)) return 0;
    FuzzCheck(Accepts(input, value), "an accepted value lies within the limits", input.text);
    if (input.text.empty()) return 0;
    // The decimal text of an accepted value is itself an expression of that value.
    int again = 0;
    std::string decimal = std::to_string(value);
    FuzzCheck(TrySet(input, decimal, again) && again == value, "a value's decimal text gives the value back",
              input.text + " => " + decimal);
    return 0;
}
