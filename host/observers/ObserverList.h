#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/XmlObject.h"
#include "host/observers/EventObserver.h"

// The observers of what passes between the host and the component, told in the order they were
// added. Events arrive on the component's threads while the main thread adds and removes
// observers; no lock is held while an observer is called, so observers on different threads
// do not wait for each other and an observer may add or remove observers, itself too.
class ObserverList {
public:
    // Adds `observer` for its own lifetime: it is removed when the registration goes.
    class Registration {
    public:
        Registration(ObserverList& observers, EventObserver& observer);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        ObserverList& observers;
        EventObserver& observer;
    };

    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    // An observer added already stays where it is.
    void Add(EventObserver& observer);
    // Once this returns, `observer` is not called again and no call to it goes on (one on
    // another thread is waited for), so it may be destroyed. Removing one not added does nothing.
    void Remove(EventObserver& observer);

    // Tells every observer (EventObserver::Seen).
    void Seen(const XmlObject& event, const std::string& reply);
    // Tells every observer (EventObserver::BeforeCommand).
    void BeforeCommand(const std::string& commandXml);

private:
    using Call = std::pair<EventObserver*, std::thread::id>;
    // Ends a call however it ends, a forced unwind of its thread too.
    class CallUnderWay;

    template <class Tell>
    void TellEach(const Tell& tell);
    bool Registered(const EventObserver* observer) const;
    bool CalledElsewhere(const EventObserver* observer) const;

    std::mutex mutex;
    std::condition_variable callEnded;
    std::vector<EventObserver*> registered;
    std::vector<Call> calls;  // the calls going on, and on which thread
};
