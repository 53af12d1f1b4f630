#include "host/PromptAnswerer.h"

#include <unistd.h>

#include "common/xmldef.h"
#include "host/OperatorMenu.h"
#include "host/report/PromptTry.h"

namespace {

std::vector<std::string> Choices(const XmlObject& prompt) {
    std::vector<std::string> choices;
    // An option without a caption keeps its place as an empty text; dropping it would shift the
    // numbers of the choices after it and answer with the wrong button.
    for (const XmlObject& child : prompt.GetObjects())
        if (child.GetTag() == xmldef::option) choices.push_back(child.GetAttributeValue(xmldef::caption, ""));
    return choices;
}

}  // namespace

PromptAnswerer::PromptAnswerer(OperatorConsole& console, const std::vector<int>& scripted)
    : console(console), scripted(scripted.begin(), scripted.end()), input(STDIN_FILENO) {}

void PromptAnswerer::SetCancelHooks(std::function<bool()> isCanceled, std::function<void()> cancel) {
    std::lock_guard<std::mutex> lock(answering);
    canceled = std::move(isCanceled);
    requestCancel = std::move(cancel);
}

void PromptAnswerer::SetTries(int count) {
    std::lock_guard<std::mutex> lock(answering);
    tries = count;
}

std::string PromptAnswerer::Reply(const XmlObject& prompt) {
    std::lock_guard<std::mutex> lock(answering);
    XmlObject reply;
    reply.SetTag("reply");
    // A test goes on to its next question until the cancel reaches it: nobody is left to answer,
    // so the question is not shown.
    if (canceled && canceled()) {
        reply.SetAttribute(xmldef::value, noAnswer);
        return reply.GetXmlString();
    }
    std::vector<std::string> choices = Choices(prompt);
    console.OpenPrompt(MenuLines(ShownMessage(prompt.GetContent()), choices), MenuCue(choices));
    // A prompt on a thread of its own may be stopped while it waits here.
    struct Abandon {
        OperatorConsole& console;
        ~Abandon() { console.AbandonPrompt(); }
    } abandon{console};
    reply.SetAttribute(xmldef::value, Answer(choices));
    return reply.GetXmlString();
}

// The component's try mark, in its own word for try, also tells the operator how many tries
// there are.
std::string PromptAnswerer::ShownMessage(const std::string& message) const {
    std::optional<PromptTry::Mark> mark = PromptTry::MarkOf(message);
    if (tries < 1 || !mark) return message;
    return mark->question + "  (" + mark->word + " " + std::to_string(mark->number) + " of " + std::to_string(tries) +
           ")";
}

int PromptAnswerer::Answer(const std::vector<std::string>& choices) {
    // Asked before the scripted answers, so that a canceled prompt does not use up a number meant
    // for a later one.
    if (canceled && canceled()) return GiveUp("");
    if (choices.empty()) return GiveUp("the prompt offers no choice");
    if (!scripted.empty()) return Scripted(choices);
    return Typed(choices);
}

int PromptAnswerer::Scripted(const std::vector<std::string>& choices) {
    int number = scripted.front();
    // The number is used up even when it turns out to be no choice of this prompt.
    scripted.pop_front();
    std::optional<int> button = ButtonOfNumber(number, choices);
    if (!button) return GiveUp("--answer " + std::to_string(number) + " is not one of the choices");
    console.ClosePrompt(MenuEcho(*button, choices) + "  [--answer]");
    return *button;
}

int PromptAnswerer::Typed(const std::vector<std::string>& choices) {
    for (;;) {
        std::optional<std::string> line = input.ReadLine(canceled);
        if (!line) return GiveUp(canceled && canceled() ? "" : "no answer (end of input)");
        if (std::optional<int> button = ButtonOfTyped(*line, choices)) {
            console.ClosePrompt(input.IsTerminal() ? "" : MenuEcho(*button, choices));
            return *button;
        }
        console.Line(MenuHint(choices));
    }
}

int PromptAnswerer::GiveUp(const std::string& reason) {
    // The prompt is closed before the cancel is requested, because an open prompt would have its
    // cue shown again after the lines that canceling prints.
    console.ClosePrompt(reason.empty() ? "(canceled)" : reason + ": canceling the test");
    // Called with the lock held: the hook must not call Reply or a setter of this object on the
    // same thread, as the mutex is not recursive.
    if (requestCancel) requestCancel();
    return noAnswer;
}
