#pragma once
#include <string>

#include "common/XmlObject.h"

// Sees what passes between the host and the component while it is registered with the host's
// ObserverList: the commands the host sends and the events the component sends back. Both
// hooks do nothing unless overridden. Neither may throw: an event's hook runs inside the
// component's callback, where an exception would lose the reply.
class EventObserver {
public:
    virtual ~EventObserver() = default;
    // An event, after the host has handled it, with the reply the host gave (a prompt's answer).
    // Called on the thread the component sent the event from, which may be any of its threads.
    virtual void Seen(const XmlObject& /*event*/, const std::string& /*reply*/) {}
    // A command the host is about to send, before the component gets it. Called on the thread
    // that sends it: the main thread, or the one that cancels a run while it goes on.
    virtual void BeforeCommand(const std::string& /*commandXml*/) {}
};
