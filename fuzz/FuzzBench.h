#pragma once
#include <memory>
#include <string>

class SimulatedMachine;
struct ComponentBoundary;

// What a fuzz target runs on, set up once per process: the simulated audio PC and the built
// component, loaded and reached only through its exported symbols.
class FuzzBench {
public:
    FuzzBench();
    ~FuzzBench();
    FuzzBench(const FuzzBench&) = delete;
    FuzzBench& operator=(const FuzzBench&) = delete;

    ComponentBoundary& Component() { return *component; }
    // The scratch directory, which is also the working directory.
    const std::string& Directory() const;
    // Initialises the component with `config` and registers FuzzHost's callback.
    void Start(const std::string& config = "<config component=\"vudozeraze.so\"/>");

private:
    std::unique_ptr<SimulatedMachine> machine;
    // Declared after the machine, so it goes first: it may still hold the devices the fakes stand for.
    std::unique_ptr<ComponentBoundary> component;
};
