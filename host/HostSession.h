#pragma once
#include <memory>
#include <string>

#include "common/XmlObject.h"
#include "host/ComponentLibrary.h"
#include "host/EventCallback.h"
#include "host/EventRouter.h"
#include "host/HostOptions.h"
#include "host/observers/ObserverList.h"

// The component loaded and initialised for one command, in the order a host follows: the
// translator, Initialize with the configuration, the callback; Uninitialize when it goes,
// which saves the component to the persistent file when one is named. Everything that passes
// between the host and the component goes by its observers: each command before the component
// gets it, each event once the host has replied to it.
class HostSession {
public:
    // Raises UsageError when the library cannot be loaded or lacks a boundary function. The
    // component's events go to `events` until the component has gone; it must outlive the
    // session.
    HostSession(const HostOptions& options, EventRouter& events);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The reply text; safe to call from a second thread while a command runs.
    std::string Execute(const std::string& commandXml);
    // The library's file name, as the component's commands carry it.
    std::string ComponentName() const { return library->FileName(); }
    // What went wrong with the --persist file at the start; empty when it read back or was absent.
    const std::string& PersistWarning() const { return persistWarning; }
    // The warning for the component's event-log entry that says the --persist file did not
    // read back and could not be moved aside (so it stays, never saved over); empty for any
    // other entry. The component can only say so once a command runs.
    std::string KeptFileWarning(const XmlObject& entry) const;
    // Those told of what passes; an observer added stays until it is removed or the session
    // has gone, after the component's last event.
    ObserverList& Observers() { return observers; }

private:
    // Takes the component's events for the session.
    class Receiver : public EventCallback::Receiver {
    public:
        explicit Receiver(HostSession& session) : session(session) {}
        std::string Receive(const std::string& xml) override;

    private:
        HostSession& session;
    };

    static std::unique_ptr<ComponentLibrary> Load(const std::string& path);
    std::string Configuration(bool initializing) const;

    const HostOptions& options;
    EventRouter& events;
    // Before the library, so that the events of its Uninitialize still reach them.
    ObserverList observers;
    Receiver receiver{*this};
    EventCallback receiving{receiver};
    std::unique_ptr<ComponentLibrary> library;
    std::string persistWarning;
};
