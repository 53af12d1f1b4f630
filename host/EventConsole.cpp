/*
 * Turns the XML events a component sends through a C callback into console lines, progress steps
 * and prompt answers. The static callback finds the receiving instance through an atomic pointer;
 * Handle parses the text, settles a held log entry, acts on the tag and then tells the observers.
 * The held line and the followed run each have a mutex, and where both are needed the held line's
 * is taken first. FollowTries starts a run and FlushHeldEntry ends it.
 */
#include "host/EventConsole.h"

#include <cstdlib>

#include "common/StringUtils.h"
#include "common/VokError.h"
#include "common/xmldef.h"
#include "host/ReadableDetail.h"
#include "test/ForeignException.h"

namespace {
const char emptyReply[] = "<reply/>";
}  // namespace

std::atomic<EventConsole*> EventConsole::current{nullptr};

EventConsole::EventConsole(OperatorConsole& console, PromptAnswerer& answerer) : console(console), answerer(answerer) {
    current = this;
}

EventConsole::~EventConsole() { current = nullptr; }

char* EventConsole::Callback(const char* xml) {
    try {
        // Loaded once, so the null test and the call use the same pointer even if `current`
        // changes in between.
        EventConsole* receiver = current;
        std::string reply = receiver && xml ? receiver->Handle(xml) : emptyReply;
        // stringdup allocates with new[], as the component's delete[] requires.
        return stringdup(reply);
    } catch (...) {
        if (IsForeignException()) throw;  // a prompt thread being stopped must finish unwinding
        // A null reply reads as an empty answer; an exception here would cross the C boundary.
        return nullptr;
    }
}

std::string EventConsole::Handle(const std::string& xml) {
    if (rawEventsShown) console.Line("event " + xml);
    XmlObject event;
    try {
        event = XmlObject(xml);
    } catch (const VokError&) {
        console.Line("rodadev-host: the component sent an event that is not XML: " + xml);
        return emptyReply;
    }
    const std::string& tag = event.GetTag();
    std::string reply = emptyReply;
    // Comes before the dispatch so that a held line appears above whatever this event prints.
    ReleaseHeldEntry(event);
    if (tag == xmldef::diagPrompt)
        reply = answerer.Reply(event);
    else if (tag == xmldef::diagEvent)
        ShowLogEntry(event);
    else if (tag == xmldef::diagUpdate)
        ShowProgress(event);
    observers.Seen(event, reply);
    return reply;
}

void EventConsole::ShowLogEntry(const XmlObject& entry) {
    if (!eventLogShown) return;
    std::string line = "* " + entry.GetAttributeValue(xmldef::caption, "");
    std::string description = entry.GetAttributeValue(xmldef::description, "");
    if (!description.empty()) line += ": " + description;
    // The component logs every prompt just before it asks it ("...;message"): held back until
    // the next event tells whether the question itself follows.
    std::lock_guard<std::mutex> lock(holding);
    if (!held.empty()) console.Line(held);
    held.clear();
    std::string::size_type separator = description.find(';');
    // Text must follow the first semicolon: `Tone;Heard it?` is held, `Tone;` is shown at once.
    if (RunUnderWay() && separator != std::string::npos && separator + 1 < description.size()) {
        held = line;
        return;
    }
    console.Line(line);
}

void EventConsole::ReleaseHeldEntry(const XmlObject& next) {
    std::lock_guard<std::mutex> lock(holding);
    if (held.empty() || next.GetTag() == xmldef::diagEvent) return;
    // A held `* Sound: Tone;Heard it?` ends in `;Heard it?`, so a prompt with the content `Heard
    // it?` drops it. The size test keeps the subtraction below from wrapping.
    std::string asked = ";" + next.GetContent();
    bool sameQuestion = next.GetTag() == xmldef::diagPrompt && held.size() >= asked.size() &&
                        held.compare(held.size() - asked.size(), asked.size(), asked) == 0;
    if (!sameQuestion) console.Line(held);
    held.clear();
}

void EventConsole::FlushHeldEntry() {
    {
        // Following stops first: an entry was either held already and is shown below, or finds no
        // run and is shown directly. The lock is released before `holding` is taken because
        // ShowLogEntry takes them in the opposite order, and nesting them here could deadlock.
        std::lock_guard<std::mutex> lock(following);
        runTry.reset();
    }
    std::lock_guard<std::mutex> lock(holding);
    if (!held.empty()) console.Line(held);
    held.clear();
}

bool EventConsole::RunUnderWay() {
    std::lock_guard<std::mutex> lock(following);
    return runTry.has_value();
}

void EventConsole::ShowProgress(const XmlObject& update) {
    int percent = std::atoi(update.GetAttributeValue(xmldef::percentComplete, "0").c_str());
    std::string caption = update.GetAttributeValue(xmldef::OperationCaption, "");
    NoteTry(caption);
    console.Progress(percent, ReadableCaption(caption));
}

std::string EventConsole::ReadableCaption(const std::string& caption) {
    std::lock_guard<std::mutex> lock(following);
    return runTry ? ReadableLevels(caption, runTry->Plan()) : caption;
}

void EventConsole::FollowTries(const MeasurementPlan& plan, int tries) {
    std::lock_guard<std::mutex> lock(following);
    runTry.emplace(plan);
    triesAllowed = tries;
    // Otherwise a run that opens with the caption the last one ended on would have it skipped as a
    // repeat.
    lastCaption.clear();
}

// A caption repeats on every progress step; only a new one can open a try.
void EventConsole::NoteTry(const std::string& caption) {
    std::lock_guard<std::mutex> lock(following);
    if (!runTry || caption == lastCaption) return;
    lastCaption = caption;
    if (!runTry->ReadCaption(caption).laterTry) return;
    // With 3 tries allowed the second reads `try 2 of 3`; with 0 it reads `try 2`.
    std::string of = triesAllowed > 0 ? " of " + std::to_string(triesAllowed) : "";
    console.Line("try " + std::to_string(runTry->Number()) + of);
}
