/*
 * Stands in for the host that the component calls back: each event text is recorded, offered to
 * the test's handler and, if that gives no text and the event is a prompt, answered from a queue
 * of scripted values. The callback is a plain function without an object, so it finds its host
 * through a process-wide pointer, set while a host exists.
 */
#include "tests/bench/ScriptedHost.h"

#include <atomic>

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

char* ScriptedHost::Handle(const char* xml) {
    std::string text = xml ? xml : "";
    std::function<std::string(const std::string&)> custom;
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(text);
        custom = handler;
    }
    // The handler runs unlocked: it may call back into the component (a cancel, say).
    if (custom) {
        std::string reply = custom(text);
        if (!reply.empty()) return stringdup(reply);
    }
    if (text.rfind("<diagPrompt", 0) != 0) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // An empty queue answers 0, so a test scripts only the leading prompts: with {"2"} the first
    // prompt gets 2 and later ones 0.
    std::string answer = answers.empty() ? "0" : answers.front();
    if (!answers.empty()) answers.pop_front();
    return stringdup("<reply value=\"" + answer + "\"/>");
}

std::vector<std::string> ScriptedHost::Events() const {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
}

std::vector<std::string> ScriptedHost::EventsTagged(const std::string& tag) const {
    std::vector<std::string> found;
    // Events() hands back a copy, so parsing runs without the lock. An event that does not parse
    // is skipped.
    for (const std::string& event : Events()) {
        try {
            if (XmlObject(event).GetTag() == tag) found.push_back(event);
        } catch (...) {
        }
    }
    return found;
}
