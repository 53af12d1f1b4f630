#include "host/observers/ObserverList.h"

#include <algorithm>

class ObserverList::CallUnderWay {
public:
    // Noted while `held` holds the observers' lock, which the call itself must not hold.
    CallUnderWay(ObserverList& observers, EventObserver* observer, std::unique_lock<std::mutex>& held)
        : observers(observers), call(observer, std::this_thread::get_id()) {
        observers.calls.push_back(call);
        held.unlock();
    }
    ~CallUnderWay() {
        std::lock_guard<std::mutex> lock(observers.mutex);
        observers.calls.erase(std::find(observers.calls.begin(), observers.calls.end(), call));
        observers.callEnded.notify_all();
    }
    CallUnderWay(const CallUnderWay&) = delete;
    CallUnderWay& operator=(const CallUnderWay&) = delete;

private:
    ObserverList& observers;
    Call call;
};

ObserverList::Registration::Registration(ObserverList& observers, EventObserver& observer)
    : observers(observers), observer(observer) {
    observers.Add(observer);
}

ObserverList::Registration::~Registration() { observers.Remove(observer); }

void ObserverList::Add(EventObserver& observer) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!Registered(&observer)) registered.push_back(&observer);
}

void ObserverList::Remove(EventObserver& observer) {
    std::unique_lock<std::mutex> lock(mutex);
    registered.erase(std::remove(registered.begin(), registered.end(), &observer), registered.end());
    // A call on this very thread is the caller's own: waiting for it would never end.
    callEnded.wait(lock, [&] { return !CalledElsewhere(&observer); });
}

void ObserverList::Seen(const XmlObject& event, const std::string& reply) {
    TellEach([&](EventObserver& observer) { observer.Seen(event, reply); });
}

void ObserverList::BeforeCommand(const std::string& commandXml) {
    TellEach([&](EventObserver& observer) { observer.BeforeCommand(commandXml); });
}

// Each observer is looked up again just before its call, since one told earlier may have
// removed it, or another thread may have.
template <class Tell>
void ObserverList::TellEach(const Tell& tell) {
    std::vector<EventObserver*> told;
    {
        std::lock_guard<std::mutex> lock(mutex);
        told = registered;
    }
    for (EventObserver* observer : told) {
        std::unique_lock<std::mutex> lock(mutex);
        if (!Registered(observer)) continue;
        CallUnderWay call(*this, observer, lock);
        tell(*observer);
    }
}

bool ObserverList::Registered(const EventObserver* observer) const {
    return std::find(registered.begin(), registered.end(), observer) != registered.end();
}

bool ObserverList::CalledElsewhere(const EventObserver* observer) const {
    std::thread::id here = std::this_thread::get_id();
    return std::any_of(calls.begin(), calls.end(),
                       [&](const Call& call) { return call.first == observer && call.second != here; });
}
