#pragma once
#include <optional>
#include <string>

// The try mark the component puts at the end of a prompt's message from a test's second try on:
// " (W #N)", W its word for "try" in its language. A person reads the question without it.
struct PromptMark {
    // The message before the mark.
    std::string question;
    // The component's word for "try", as translated.
    std::string word;
    int number = 1;

    // The mark ending `message`; nothing when it has none (the first try's questions carry none)
    // or its number does not fit an int.
    static std::optional<PromptMark> Of(const std::string& message);
    // `message` without its mark, or as it is without one.
    static std::string QuestionOf(const std::string& message);
};
