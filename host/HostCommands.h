#pragma once
#include <string>

#include "common/XmlObject.h"
#include "host/EventDisplay.h"
#include "host/HostOptions.h"
#include "host/HostSession.h"
#include "host/OperatorConsole.h"
#include "host/PromptAnswerer.h"
#include "host/TryFollower.h"

// The commands of rodadev-host, each sent to the loaded component: catalog, identify, run,
// diagnose, send and version. Each returns the program's exit status.
class HostCommands {
public:
    HostCommands(const HostOptions& options, HostSession& session, OperatorConsole& console, EventDisplay& display,
                 TryFollower& tries, PromptAnswerer& answerer);
    int Dispatch();

private:
    int Listing(const char* tag);
    int Diagnose();
    int Send();
    int Version();
    XmlObject Command(const char* tag) const;
    std::string Identify();
    void PrintDiagnosis(const XmlObject& result) const;

    const HostOptions& options;
    HostSession& session;
    OperatorConsole& console;
    EventDisplay& display;
    TryFollower& tries;
    PromptAnswerer& answerer;
};
