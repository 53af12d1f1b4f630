#pragma once
#include <string>

#include "common/XmlObject.h"

// Sees every event the component sends while it is registered with the EventConsole, after
// the host has handled it, with the reply the host gave (a prompt's answer). It is called on
// the thread the component sent the event from, and must not throw.
class EventObserver {
public:
    virtual ~EventObserver() = default;
    virtual void Seen(const XmlObject& event, const std::string& reply) = 0;
};
