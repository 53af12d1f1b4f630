#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "common/XmlObject.h"
#include "host/OperatorConsole.h"
#include "host/TryFollower.h"

// What the operator sees of the component's events: event-log entries as lines, progress on
// the progress bar with a line where a later try begins, and, when asked, every event as it was
// sent. During a run the entry the component logs for each prompt is left out when the prompt
// follows it, so a question is shown once. Any thread may call it.
class EventDisplay {
public:
    // `tries` tells when a run goes on and names the captions' levels.
    EventDisplay(OperatorConsole& console, TryFollower& tries);

    // Event-log entries are shown or left out (progress and prompts always come through).
    void ShowEventLog(bool shown) { eventLogShown = shown; }
    // Every event, as the component sent it, is shown too.
    void ShowRawEvents(bool shown) { rawEventsShown = shown; }

    // An event as the component sent it, before it is read; shown only when asked.
    void Raw(const std::string& xml);
    // The component sent `xml`, which is no event: it is not XML.
    void NotXml(const std::string& xml);
    // Comes before any other call for `next`: an entry held back goes when `next` is the prompt
    // it announced, else it is shown first.
    void ReleaseHeldEntry(const XmlObject& next);
    void LogEntry(const XmlObject& entry);
    void Progress(const XmlObject& update);
    // The run has ended: shows an entry still held back to see whether its prompt follows.
    void FlushHeldEntry();

private:
    OperatorConsole& console;
    TryFollower& tries;
    std::atomic<bool> eventLogShown{true};
    std::atomic<bool> rawEventsShown{false};
    std::mutex holding;
    std::string held;  // the line of an entry that may announce the next prompt
};
