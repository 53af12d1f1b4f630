#pragma once
#include <atomic>
#include <string>

// The function the host registers with the component's SetCallback, and the one receiver it
// hands each event to. The component may call it from any of its threads; one receiver at a
// time gets the events, from its registration's construction to its destruction.
class EventCallback {
public:
    // The reply to an event nobody answers: it reads as an empty answer.
    static constexpr const char* emptyReply = "<reply/>";

    class Receiver {
    public:
        // The reply to the event the component sent as `xml`; may throw (the callback keeps
        // it from the component).
        virtual std::string Receive(const std::string& xml) = 0;

    protected:
        ~Receiver() = default;
    };

    explicit EventCallback(Receiver& receiver);
    ~EventCallback();
    EventCallback(const EventCallback&) = delete;
    EventCallback& operator=(const EventCallback&) = delete;

    // The function registered with SetCallback. Its reply is allocated with new[], because
    // the component releases it with delete[]; nothing it meets escapes into the component.
    static char* Function(const char* xml);

private:
    static std::atomic<Receiver*> current;
};
