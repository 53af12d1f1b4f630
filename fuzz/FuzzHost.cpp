/*
 * Plays the host for the component's events. Script fills a queue of replies; Callback checks and
 * counts each event and, for a prompt, takes the next reply from the queue. The mutex guards the
 * queue and the counter is atomic, because events may arrive on several threads.
 */
#include "fuzz/FuzzHost.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "common/StringUtils.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "fuzz/FuzzCheck.h"

namespace {

constexpr char firstButton[] = "<reply value=\"0\"/>";

std::mutex scriptMutex;
std::deque<std::string> script;
std::atomic<unsigned long> eventCount{0};

std::string NextReply() {
    std::lock_guard<std::mutex> lock(scriptMutex);
    // An exhausted script still gives an answer, so a prompt is never left without one.
    if (script.empty()) return firstButton;
    std::string reply = script.front();
    script.pop_front();
    return reply;
}

XmlObject ParsedEvent(const std::string& text) {
    try {
        return XmlObject(text);
    } catch (const VokError& error) {
        FuzzFailure("every event is one XML element (" + error.GetText2() + ")", text);
    }
}

}  // namespace

char* FuzzHost::Callback(const char* xml) {
    FuzzCheck(xml != nullptr, "an event is a text", "null");
    ++eventCount;
    XmlObject event = ParsedEvent(xml);
    // Other events return null and leave the script untouched.
    if (event.GetTag() != xmldef::diagPrompt) return nullptr;
    return stringdup(NextReply());
}

void FuzzHost::Script(const std::vector<std::string>& replies) {
    std::lock_guard<std::mutex> lock(scriptMutex);
    script.assign(replies.begin(), replies.end());
}

unsigned long FuzzHost::EventCount() { return eventCount; }
