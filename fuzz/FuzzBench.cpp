/*
 * Starts the component with a config text and then registers the host's callback, on a simulated
 * machine that is built before the component.
 */
#include "fuzz/FuzzBench.h"

#include "fuzz/FuzzHost.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/SimulatedMachine.h"

FuzzBench::FuzzBench()
    : machine(std::make_unique<SimulatedMachine>()), component(std::make_unique<ComponentBoundary>()) {}

// Defined here because unique_ptr needs both complete types to delete them.
FuzzBench::~FuzzBench() = default;

const std::string& FuzzBench::Directory() const { return machine->Directory(); }

void FuzzBench::Start(const std::string& config) {
    component->Initialize(config.c_str());
    component->Register(&FuzzHost::Callback);
}
