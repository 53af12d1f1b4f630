/*
 * Formats component events for the operator's console and keeps at most one log line back until
 * the next event shows whether it only announced a prompt. That line is guarded by a mutex, while
 * the two display switches are atomics read without it. Whether a run goes on, and how captions
 * read, is asked of the TryFollower.
 */
#include "host/EventDisplay.h"

#include <cstdlib>

#include "common/xmldef.h"

EventDisplay::EventDisplay(OperatorConsole& console, TryFollower& tries) : console(console), tries(tries) {}

void EventDisplay::Raw(const std::string& xml) {
    if (rawEventsShown) console.Line("event " + xml);
}

void EventDisplay::NotXml(const std::string& xml) {
    console.Line("rodadev-host: the component sent an event that is not XML: " + xml);
}

void EventDisplay::ReleaseHeldEntry(const XmlObject& next) {
    std::lock_guard<std::mutex> lock(holding);
    // A following log entry leaves the held line alone here; LogEntry shows it before its own.
    if (held.empty() || next.GetTag() == xmldef::diagEvent) return;
    std::string asked = ";" + next.GetContent();
    // Compares only the end of the line, since caption and description come before the question.
    bool sameQuestion = next.GetTag() == xmldef::diagPrompt && held.size() >= asked.size() &&
                        held.compare(held.size() - asked.size(), asked.size(), asked) == 0;
    if (!sameQuestion) console.Line(held);
    held.clear();
}

void EventDisplay::LogEntry(const XmlObject& entry) {
    if (!eventLogShown) return;
    std::string line = "* " + entry.GetAttributeValue(xmldef::caption, "");
    std::string description = entry.GetAttributeValue(xmldef::description, "");
    if (!description.empty()) line += ": " + description;
    // The component logs every prompt just before it asks it ("...;message"): held back until
    // the next event tells whether the question itself follows. Entries are held during runs only.
    std::lock_guard<std::mutex> lock(holding);
    if (!held.empty()) console.Line(held);
    held.clear();
    std::string::size_type separator = description.find(';');
    if (tries.Following() && separator != std::string::npos && separator + 1 < description.size()) {
        held = line;
        return;
    }
    console.Line(line);
}

void EventDisplay::Progress(const XmlObject& update) {
    int percent = std::atoi(update.GetAttributeValue(xmldef::percentComplete, "0").c_str());
    std::string caption = update.GetAttributeValue(xmldef::OperationCaption, "");
    // Asked before the bar moves, so the line for a new try stands above that try's first
    // progress.
    std::string newTry = tries.NewTryLine(caption);
    if (!newTry.empty()) console.Line(newTry);
    console.Progress(percent, tries.Readable(caption));
}

// Does not stop `tries` from following: while it still follows a run, a later entry can be held
// again.
void EventDisplay::FlushHeldEntry() {
    std::lock_guard<std::mutex> lock(holding);
    if (!held.empty()) console.Line(held);
    held.clear();
}
