#pragma once
#include <optional>
#include <string>

#include "common/XmlObject.h"
#include "host/EventDisplay.h"
#include "host/PromptAnswerer.h"

// Where each event the component sends goes, by its kind: prompts to the answerer, event-log
// entries and progress to the display. Any thread may call it.
class EventRouter {
public:
    EventRouter(EventDisplay& display, PromptAnswerer& answerer);

    // The event `xml` holds, shown first as it was sent when that is asked; empty, and the
    // operator told so, when it is not XML.
    std::optional<XmlObject> Read(const std::string& xml);
    // The reply to `event`: the prompt's answer, else EventCallback::emptyReply.
    std::string Route(const XmlObject& event);

private:
    EventDisplay& display;
    PromptAnswerer& answerer;
};
