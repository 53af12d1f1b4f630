#pragma once
#include <memory>
#include <string>

#include "common/XmlObject.h"
#include "host/ComponentLibrary.h"
#include "host/HostOptions.h"
#include "host/observers/EventObservers.h"

// The component loaded and initialised for one command, in the order a host follows: the
// translator, Initialize with the configuration, the callback; Uninitialize when it goes,
// which saves the component to the persistent file when one is named.
class HostSession {
public:
    // Raises UsageError when the library cannot be loaded or lacks a boundary function.
    // `observers` are told of every command before the component gets it; they must outlive
    // the session.
    HostSession(const HostOptions& options, ComponentLibrary::Callback callback, EventObservers& observers);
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

private:
    static std::unique_ptr<ComponentLibrary> Load(const std::string& path);
    std::string Configuration(bool initializing) const;

    const HostOptions& options;
    std::unique_ptr<ComponentLibrary> library;
    std::string persistWarning;
    EventObservers& observers;
};
