#include "host/observers/PromptMark.h"

#include <charconv>

// The component writes the mark as " (%s #%d)": the last '(' in the message, after a blank; a
// word of its own, without '#' or parentheses; a blank; '#' and the digits; ')' at the end.
std::optional<PromptMark> PromptMark::Of(const std::string& message) {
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
    return PromptMark{message.substr(0, open - 1), word, number};
}

std::string PromptMark::QuestionOf(const std::string& message) {
    std::optional<PromptMark> mark = Of(message);
    return mark ? mark->question : message;
}
