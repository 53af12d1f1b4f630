#include "host/report/PromptTry.h"

#include <charconv>

// The component writes the mark as " (%s #%d)": the last '(' in the message, after a blank; a
// word of its own, without '#' or parentheses; a blank; '#' and the digits; ')' at the end.
std::optional<PromptTry::Mark> PromptTry::MarkOf(const std::string& message) {
    const std::string::size_type open = message.rfind('(');
    if (open == std::string::npos || open == 0 || message[open - 1] != ' ' || message.back() != ')')
        return std::nullopt;
    const std::string inner = message.substr(open + 1, message.size() - open - 2);
    const std::string::size_type hash = inner.find('#');
    if (hash == std::string::npos || hash < 2 || inner[hash - 1] != ' ') return std::nullopt;
    const std::string word = inner.substr(0, hash - 1);
    const std::string digits = inner.substr(hash + 1);
    if (word.find(')') != std::string::npos || digits.empty() ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int number = 0;
    const std::from_chars_result read = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (read.ec != std::errc()) return std::nullopt;
    return Mark{message.substr(0, open - 1), word, number};
}

PromptTry::PromptTry(MeasurementPlan plan) : plan(std::move(plan)) {}

bool PromptTry::ReadPrompt(const std::string& message) {
    const std::optional<Mark> mark = MarkOf(message);
    if (!mark || mark->number <= number) return false;
    Begin(mark->number);
    return true;
}

PromptTry::Caption PromptTry::ReadCaption(const std::string& caption) {
    MeasurementPlan::Caption read = plan.Read(caption);
    Caption told{read.startsTry && levelsThisTry, std::move(read.readings)};
    if (told.laterTry) Begin(number + 1);
    levelsThisTry = levelsThisTry || !told.readings.empty();
    return told;
}

void PromptTry::Begin(int later) {
    number = later;
    levelsThisTry = false;
}
