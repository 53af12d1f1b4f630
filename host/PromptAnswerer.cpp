#include "host/PromptAnswerer.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>
#include <unistd.h>

#include "common/xmldef.h"

namespace {

std::vector<std::string> Choices(const XmlObject& prompt) {
    std::vector<std::string> choices;
    for (const XmlObject& child : prompt.GetObjects())
        if (child.GetTag() == xmldef::option) choices.push_back(child.GetAttributeValue(xmldef::caption, ""));
    return choices;
}

std::vector<std::string> PromptLines(const std::string& message, const std::vector<std::string>& choices) {
    std::vector<std::string> lines = {"? " + message};
    for (std::size_t i = 0; i < choices.size(); ++i) lines.push_back("    " + std::to_string(i) + ") " + choices[i]);
    return lines;
}

// A choice number, or a choice's caption in any letter case.
std::optional<int> ChoiceOf(const std::string& text, const std::vector<std::string>& choices) {
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0' && errno == 0 && number >= 0 && number < static_cast<long>(choices.size()))
        return static_cast<int>(number);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (!text.empty() && strcasecmp(text.c_str(), choices[i].c_str()) == 0) return static_cast<int>(i);
    return std::nullopt;
}

std::string Echo(int choice, const std::vector<std::string>& choices) {
    return std::to_string(choice) + " (" + choices[static_cast<std::size_t>(choice)] + ")";
}

}  // namespace

PromptAnswerer::PromptAnswerer(OperatorConsole& console, const std::vector<int>& scripted)
    : console(console), scripted(scripted.begin(), scripted.end()), input(STDIN_FILENO) {}

void PromptAnswerer::SetCancelHooks(std::function<bool()> isCanceled, std::function<void()> cancel) {
    std::lock_guard<std::mutex> lock(answering);
    canceled = std::move(isCanceled);
    requestCancel = std::move(cancel);
}

std::string PromptAnswerer::Reply(const XmlObject& prompt) {
    std::lock_guard<std::mutex> lock(answering);
    std::vector<std::string> choices = Choices(prompt);
    console.OpenPrompt(PromptLines(prompt.GetContent(), choices), Cue(choices));
    // A prompt on a thread of its own may be stopped while it waits here.
    struct Abandon {
        OperatorConsole& console;
        ~Abandon() { console.AbandonPrompt(); }
    } abandon{console};
    XmlObject reply;
    reply.SetTag("reply");
    reply.SetAttribute(xmldef::value, Answer(choices));
    return reply.GetXmlString();
}

int PromptAnswerer::Answer(const std::vector<std::string>& choices) {
    if (canceled && canceled()) return GiveUp("");
    if (choices.empty()) return GiveUp("the prompt offers no choice");
    if (!scripted.empty()) return Scripted(choices);
    return Typed(choices);
}

int PromptAnswerer::Scripted(const std::vector<std::string>& choices) {
    int choice = scripted.front();
    scripted.pop_front();
    if (choice >= static_cast<int>(choices.size()))
        return GiveUp("--answer " + std::to_string(choice) + " is not one of the choices");
    console.ClosePrompt(Echo(choice, choices) + "  [--answer]");
    return choice;
}

int PromptAnswerer::Typed(const std::vector<std::string>& choices) {
    for (;;) {
        std::optional<std::string> line = input.ReadLine(canceled);
        if (!line) return GiveUp(canceled && canceled() ? "" : "no answer (end of input)");
        if (std::optional<int> choice = ChoiceOf(*line, choices)) {
            console.ClosePrompt(input.IsTerminal() ? "" : Echo(*choice, choices));
            return *choice;
        }
        console.Line("please answer with a number from 0 to " + std::to_string(choices.size() - 1));
    }
}

int PromptAnswerer::GiveUp(const std::string& reason) {
    console.ClosePrompt(reason.empty() ? "(canceled)" : reason + ": canceling the test");
    if (requestCancel) requestCancel();
    return noAnswer;
}

std::string PromptAnswerer::Cue(const std::vector<std::string>& choices) const {
    if (choices.size() < 2) return "answer [0]: ";
    return "answer [0-" + std::to_string(choices.size() - 1) + "]: ";
}
