#pragma once
#include <string>

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "host/observers/EventObserver.h"

// An observer that follows the operator: of the events it sees only the prompts, as answered
// (whatever the answer, even none), by the message they showed.
class PromptObserver : public EventObserver {
public:
    void Seen(const XmlObject& event, const std::string& /*reply*/) final {
        if (event.GetTag() == xmldef::diagPrompt) PromptAnswered(event.GetContent());
    }
    // The operator answered the prompt that showed `message`; must not throw (see Seen).
    virtual void PromptAnswered(const std::string& message) = 0;
};
