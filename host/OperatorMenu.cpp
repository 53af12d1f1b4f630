#include "host/OperatorMenu.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace {

std::string MenuNumber(std::size_t button) { return std::to_string(button + 1); }

std::optional<int> ButtonOfText(const std::string& text, const std::vector<std::string>& choices) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (strcasecmp(text.c_str(), choices[i].c_str()) == 0) return static_cast<int>(i);
    return std::nullopt;
}

// y and n, as a shell's [y/N] question takes them, where the question's choices are Yes and No.
std::optional<int> ButtonOfLetter(const std::string& text, const std::vector<std::string>& choices) {
    if (strcasecmp(text.c_str(), "y") == 0) return ButtonOfText("yes", choices);
    if (strcasecmp(text.c_str(), "n") == 0) return ButtonOfText("no", choices);
    return std::nullopt;
}

bool AsksYesOrNo(const std::vector<std::string>& choices) {
    return ButtonOfText("yes", choices) && ButtonOfText("no", choices);
}

}  // namespace

std::vector<std::string> MenuLines(const std::string& message, const std::vector<std::string>& choices) {
    std::vector<std::string> lines = {"? " + message};
    for (std::size_t i = 0; i < choices.size(); ++i) lines.push_back("    " + MenuNumber(i) + ") " + choices[i]);
    return lines;
}

std::string MenuCue(const std::vector<std::string>& choices) {
    if (choices.size() < 2) return "answer (Enter = 1): ";
    return "answer (1-" + std::to_string(choices.size()) + "): ";
}

std::optional<int> ButtonOfTyped(const std::string& text, const std::vector<std::string>& choices) {
    // With one choice there is nothing to choose: Enter takes it. Elsewhere nothing is assumed.
    if (text.empty() && choices.size() == 1) return 0;
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    if (*end == '\0' && errno == 0 && number >= 1 && number <= static_cast<long>(choices.size()))
        return static_cast<int>(number - 1);
    if (std::optional<int> button = ButtonOfText(text, choices)) return button;
    if (AsksYesOrNo(choices)) return ButtonOfLetter(text, choices);
    return std::nullopt;
}

std::string MenuHint(const std::vector<std::string>& choices) {
    if (choices.size() == 1) return "please press Enter for " + choices[0] + " (or type 1 or its text)";
    std::string hint =
        "please answer with a number from 1 to " + std::to_string(choices.size()) + " or a choice's text";
    if (AsksYesOrNo(choices)) hint += " (y or n for Yes or No)";
    return hint;
}

std::optional<int> ButtonOfNumber(int number, const std::vector<std::string>& choices) {
    if (number < 1 || number > static_cast<int>(choices.size())) return std::nullopt;
    return number - 1;
}

std::string MenuEcho(int button, const std::vector<std::string>& choices) {
    std::size_t index = static_cast<std::size_t>(button);
    // A negative button becomes a huge index here, so at() raises std::out_of_range for it as for
    // one past the end.
    return MenuNumber(index) + " (" + choices.at(index) + ")";
}
