#pragma once
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "common/XmlObject.h"
#include "host/OperatorConsole.h"
#include "host/PromptAnswerer.h"
#include "host/observers/EventObservers.h"
#include "host/report/MeasurementPlan.h"
#include "host/report/PromptTry.h"

// The host's side of the component's event callback: event-log entries become lines,
// progress events move the progress bar, prompts go to the answerer; the entry the component
// logs for each prompt is left out when the prompt follows it, so a question is shown once. The component may call
// it from any of its threads. One instance receives the events at a time, from its
// construction to its destruction.
class EventConsole {
public:
    EventConsole(OperatorConsole& console, PromptAnswerer& answerer);
    ~EventConsole();
    EventConsole(const EventConsole&) = delete;
    EventConsole& operator=(const EventConsole&) = delete;

    // The function registered with SetCallback. Its reply is allocated with new[], because
    // the component releases it with delete[]; nothing it meets escapes into the component.
    static char* Callback(const char* xml);

    // Event-log entries are shown or left out (progress and prompts always come through).
    void ShowEventLog(bool shown) { eventLogShown = shown; }
    // Every event, as the component sent it, is shown too.
    void ShowRawEvents(bool shown) { rawEventsShown = shown; }
    // Every event, once handled, also goes to these observers; so do the commands the session
    // sends (HostSession).
    EventObservers& Observers() { return observers; }
    // From now on a line "try N of M" tells when a later try of the test begins, where its
    // captions show it (`plan`'s tests), and the captions' levels are named as `plan` knows
    // them; `tries` is M. Follows one run; a new call starts again.
    void FollowTries(const MeasurementPlan& plan, int tries);
    // The run followed since FollowTries has ended: shows an event-log entry still held back to
    // see whether its prompt follows, and stops following. Entries are held during runs only.
    void FlushHeldEntry();

private:
    std::string Handle(const std::string& xml);
    void ShowLogEntry(const XmlObject& entry);
    // The held entry goes when `next` is the prompt it announced, else it is shown first.
    void ReleaseHeldEntry(const XmlObject& next);
    void ShowProgress(const XmlObject& update);
    void NoteTry(const std::string& caption);
    // The caption with the levels named as the failure detail names them.
    std::string ReadableCaption(const std::string& caption);
    bool RunUnderWay();

    static std::atomic<EventConsole*> current;
    OperatorConsole& console;
    PromptAnswerer& answerer;
    std::atomic<bool> eventLogShown{true};
    std::atomic<bool> rawEventsShown{false};
    EventObservers observers;
    std::mutex holding;
    std::string held;  // the line of an entry that may announce the next prompt
    std::mutex following;
    std::optional<PromptTry> runTry;  // the try the captions show, during a run
    int triesAllowed = 0;
    std::string lastCaption;
};
