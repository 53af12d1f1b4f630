#pragma once
#include <mutex>
#include <string>

#include "host/Identification.h"
#include "host/observers/EventObserver.h"
#include "host/observers/ObserverList.h"

// The component's own word on the device the operator named (--device), from the event-log
// entries it sends about it while it identifies (their caption ends in the device's name): a
// device it cannot reach is one whose reason only it knows. Sees the events for its lifetime.
class NamedDeviceNotices : public EventObserver {
public:
    // `device` empty: nothing was named, and Reason() stays empty.
    NamedDeviceNotices(ObserverList& observers, std::string device);

    void Seen(const XmlObject& event, const std::string& reply) override;
    const std::string& Device() const { return device; }
    // The last such entry's description; empty when none came.
    std::string Reason() const;

private:
    const std::string device;
    mutable std::mutex mutex;  // events may come from any of the component's threads
    std::string reason;
    ObserverList::Registration registration;  // last: it goes before what Seen uses
};

// Why the machine shows the component no sound card, in a few words for the operator, from
// what can be seen the way the component looks: the OSS mixer node and what it answers, the
// ALSA cards' control nodes, the libraries the ALSA path opens. `backend` is the interface the
// component was told to take ("oss", "alsa"), empty when it chooses. Empty when none of
// these explains it (the debug output then tells more).
std::string WhyNoSoundCard(const std::string& backend);

// Has the identification's unknown-device error say why there is no sound card, when it lists
// none: the component's reason for the named device when it gave one, else WhyNoSoundCard.
void ExplainMissingSoundCard(Identification& identification, const std::string& backend,
                             const NamedDeviceNotices& notices);
