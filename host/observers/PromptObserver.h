#pragma once
#include <string>

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "host/observers/EventObserver.h"
#include "host/observers/PromptMark.h"

// An observer that follows the operator: of the events it sees only the prompts, as answered
// (whatever the answer, even none), by the question they asked: a later try's prompt asks the
// first try's question, its try mark aside, and the operator acts on it the same.
class PromptObserver : public EventObserver {
public:
    void Seen(const XmlObject& event, const std::string& /*reply*/) final {
        if (event.GetTag() == xmldef::diagPrompt) PromptAnswered(PromptMark::QuestionOf(event.GetContent()));
    }
    // The operator answered the prompt that asked `message` (without its try mark); must not
    // throw (see Seen).
    virtual void PromptAnswered(const std::string& message) = 0;
};
