#include "benchmarks/LoadedComponent.h"

LoadedComponent::LoadedComponent(const std::string& configuration) {
    boundary.Initialize(configuration.c_str());
    RegisterCallback();
}

void LoadedComponent::RegisterCallback() { boundary.Register(&LoadedComponent::IgnoreEvent); }

// The component takes a null reply as the empty answer.
char* LoadedComponent::IgnoreEvent(const char*) { return nullptr; }
