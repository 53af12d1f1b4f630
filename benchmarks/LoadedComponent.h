#pragma once
#include <string>

#include "tests/harness/ComponentBoundary.h"

// The built vudozeraze.so loaded and initialised as a host has it between commands, with an
// event callback that drops every event. Only one may live at a time: they would share the
// library's state.
class LoadedComponent {
public:
    static constexpr const char* defaultConfiguration = "<config component=\"vudozeraze.so\"/>";

    explicit LoadedComponent(const std::string& configuration = defaultConfiguration);
    LoadedComponent(const LoadedComponent&) = delete;
    LoadedComponent& operator=(const LoadedComponent&) = delete;

    ComponentBoundary& Boundary() { return boundary; }
    // Sends the command and returns the reply, freed at once as a host frees it.
    std::string Execute(const char* command) { return boundary.Execute(command); }
    // Registers the dropping callback again, after an Initialize that made a new component.
    void RegisterCallback();

    static char* IgnoreEvent(const char* xml);

private:
    ComponentBoundary boundary;
};
