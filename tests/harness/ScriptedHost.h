#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/observers/ObserverList.h"

// A host's event callback for tests: records every event text in order and answers each
// operator prompt ("diagPrompt") with the next scripted answer (a button number), or with
// a custom reply function; then tells its observers, as the host program does. One instance is
// active at a time (the callback is a plain function).
class ScriptedHost {
public:
    ScriptedHost();
    ~ScriptedHost();

    // The function to hand to SetCallback.
    static char* Callback(const char* xml);

    void AnswerPrompts(std::vector<std::string> answers);
    // Called for every event before recording; a non-empty result is the reply.
    void OnEvent(std::function<std::string(const std::string&)> handler);
    // From now on `observer` sees every well-formed event with the reply it got (empty for
    // none); it must outlive the component's last event. Its BeforeCommand is the test's to
    // call, since the test sends the commands.
    void AddObserver(EventObserver& observer);
    std::vector<std::string> Events() const;
    // The events whose root tag is `tag`.
    std::vector<std::string> EventsTagged(const std::string& tag) const;

private:
    char* Handle(const char* xml);
    // The next scripted answer to a prompt; empty for any other event.
    std::string ScriptedReply(const std::string& text);
    void TellObservers(const std::string& text, const std::string& reply);

    mutable std::mutex mutex;
    std::vector<std::string> events;
    std::deque<std::string> answers;
    std::function<std::string(const std::string&)> handler;
    ObserverList observers;
};
