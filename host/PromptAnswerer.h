#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "host/LineInput.h"
#include "host/OperatorConsole.h"

// Answers the component's operator prompts: shows the message with its choices numbered from 1
// and takes the answer from the scripted --answer numbers first, in order, then from standard
// input (a number, or a choice's caption in any letter case; anything else is asked again).
// The reply carries the component's 0-based button number.
// When no answer can be had (end of input, a scripted number that is no choice) the test is
// canceled rather than answered: a made-up answer could pass a test nobody watched.
class PromptAnswerer {
public:
    // The reply to a prompt that got no answer; no test reads it as any of its buttons.
    static constexpr int noAnswer = -1;

    // `scripted` holds menu numbers (1 is the first choice), as the operator would type them.
    PromptAnswerer(OperatorConsole& console, const std::vector<int>& scripted);

    // `canceled` tells a waiting prompt to give up; `requestCancel` cancels the running test.
    void SetCancelHooks(std::function<bool()> canceled, std::function<void()> requestCancel);
    // The tries the running test has (its retries and one); 0, the start, leaves the component's
    // try mark on later questions as it is.
    void SetTries(int count);
    // The reply element's text for one prompt element.
    std::string Reply(const XmlObject& prompt);

private:
    std::string ShownMessage(const std::string& message) const;
    int Answer(const std::vector<std::string>& choices);
    int Scripted(const std::vector<std::string>& choices);
    int Typed(const std::vector<std::string>& choices);
    int GiveUp(const std::string& reason);

    OperatorConsole& console;
    std::mutex answering;  // concurrent prompts are answered one after the other
    std::deque<int> scripted;
    LineInput input;
    std::function<bool()> canceled;
    std::function<void()> requestCancel;
    int tries = 0;
};
