/*
 * Parses each event and passes it to the display or the answerer by its tag; a tag it does not
 * know gets the empty reply.
 */
#include "host/EventRouter.h"

#include "common/VokError.h"
#include "common/xmldef.h"
#include "host/EventCallback.h"

EventRouter::EventRouter(EventDisplay& display, PromptAnswerer& answerer) : display(display), answerer(answerer) {}

std::optional<XmlObject> EventRouter::Read(const std::string& xml) {
    display.Raw(xml);
    try {
        return XmlObject(xml);
    } catch (const VokError&) {
        display.NotXml(xml);
        return std::nullopt;
    }
}

std::string EventRouter::Route(const XmlObject& event) {
    const std::string& tag = event.GetTag();
    // Precedes the answerer, so a held line that is not this question is shown before the prompt.
    display.ReleaseHeldEntry(event);
    if (tag == xmldef::diagPrompt) return answerer.Reply(event);
    if (tag == xmldef::diagEvent)
        display.LogEntry(event);
    else if (tag == xmldef::diagUpdate)
        display.Progress(event);
    return EventCallback::emptyReply;
}
