/*
 * Takes the component's events through a plain function and answers them. Callback finds the live
 * object through a global pointer and passes the text to Handle, which records it, asks the custom
 * handler, falls back to the scripted answers and last tells the observers. The mutex guards the
 * events, the answers and the handler, and is not held while the handler or an observer runs. The
 * constructor sets the pointer and the destructor clears it; an event that comes while it is clear
 * gets a null reply.
 */
#include "tests/harness/ScriptedHost.h"

#include <atomic>
#include <exception>

#include "common/StringUtils.h"
#include "common/XmlObject.h"

namespace {
std::atomic<ScriptedHost*> activeHost{nullptr};
}

ScriptedHost::ScriptedHost() { activeHost = this; }

ScriptedHost::~ScriptedHost() { activeHost = nullptr; }

char* ScriptedHost::Callback(const char* xml) {
    ScriptedHost* host = activeHost;
    return host ? host->Handle(xml) : nullptr;
}

void ScriptedHost::AnswerPrompts(std::vector<std::string> scripted) {
    std::lock_guard<std::mutex> lock(mutex);
    answers.assign(scripted.begin(), scripted.end());
}

void ScriptedHost::OnEvent(std::function<std::string(const std::string&)> newHandler) {
    std::lock_guard<std::mutex> lock(mutex);
    handler = std::move(newHandler);
}

void ScriptedHost::AddObserver(EventObserver& observer) { observers.Add(observer); }

char* ScriptedHost::Handle(const char* xml) {
    std::string text = xml ? xml : "";
    std::function<std::string(const std::string&)> custom;
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(text);
        // The copy keeps the function alive for this call even if OnEvent replaces the handler
        // meanwhile.
        custom = handler;
    }
    // The handler runs unlocked: it may call back into the component (a cancel, say).
    std::string reply = custom ? custom(text) : "";
    if (reply.empty()) reply = ScriptedReply(text);
    TellObservers(text, reply);
    return reply.empty() ? nullptr : stringdup(reply);
}

std::string ScriptedHost::ScriptedReply(const std::string& text) {
    if (text.rfind("<diagPrompt", 0) != 0) return "";
    std::lock_guard<std::mutex> lock(mutex);
    // Once the answers are used up, further prompts get "0": with "2" scripted alone, the replies
    // are 2, 0, 0.
    std::string answer = answers.empty() ? "0" : answers.front();
    if (!answers.empty()) answers.pop_front();
    return "<reply value=\"" + answer + "\"/>";
}

// Unlocked, as the handler: an observer may act on the component's devices.
void ScriptedHost::TellObservers(const std::string& text, const std::string& reply) {
    XmlObject event;
    try {
        event = XmlObject(text);
    } catch (const std::exception&) {
        return;  // a malformed event is the test's to see in Events()
    }
    observers.Seen(event, reply);
}

std::vector<std::string> ScriptedHost::Events() const {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
}

std::vector<std::string> ScriptedHost::EventsTagged(const std::string& tag) const {
    std::vector<std::string> found;
    // Events() returns a copy, so the parsing here runs without the lock and events may still
    // arrive.
    for (const std::string& event : Events()) {
        try {
            if (XmlObject(event).GetTag() == tag) found.push_back(event);
        } catch (...) {}
    }
    return found;
}
