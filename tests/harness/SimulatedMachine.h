#pragma once
#include <memory>
#include <string>

class BenchTestbed;
class FakeConsole;
class FakeMixer;
class FakePlayer;
class PciDump;
class SimulatedPorts;
class TempDirectory;
class WorkingDirectory;

// A whole audio PC for runs that go on for thousands of commands: a umockdev bed with a mixer
// and a console, a PCI dump with an audio function, the port space with the test fixture
// attached, a "play" program that ends at once (or none at all, which saves starting a
// process per playback), and a scratch working directory for whatever the component writes.
// It lives as long as the object; only one may exist at a time.
// Needs LD_PRELOAD=libumockdev-preload.so.0, as every bench does.
class SimulatedMachine {
public:
    enum class Player { EndsAtOnce, None };

    explicit SimulatedMachine(Player player = Player::EndsAtOnce);
    ~SimulatedMachine();
    SimulatedMachine(const SimulatedMachine&) = delete;
    SimulatedMachine& operator=(const SimulatedMachine&) = delete;

    // The scratch directory, which is also the working directory.
    const std::string& Directory() const;
    // Empties the logs the fake mixer and the port space keep of every access, which would
    // otherwise grow with every command.
    void ForgetAccesses();

private:
    std::unique_ptr<BenchTestbed> bed;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<FakeConsole> console;
    std::unique_ptr<SimulatedPorts> ports;
    std::unique_ptr<PciDump> pci;
    std::unique_ptr<FakePlayer> player;
    std::unique_ptr<TempDirectory> scratch;
    std::unique_ptr<WorkingDirectory> workingDirectory;
};
