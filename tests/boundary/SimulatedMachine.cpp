/*
 * Assembles the machine's parts in the order the header declares them: the bed comes before the
 * mixer and console built on it, and the scratch directory before the working directory that takes
 * its path. Destruction runs in reverse, so the working directory goes before the scratch
 * directory.
 */
#include "tests/boundary/SimulatedMachine.h"

#include <vector>

#include "tests/bench/machine/BenchTestbed.h"
#include "tests/bench/machine/FakeConsole.h"
#include "tests/bench/machine/FakePlayer.h"
#include "tests/bench/machine/PciDump.h"
#include "tests/bench/machine/SimulatedAudioPc.h"
#include "tests/bench/machine/SimulatedPorts.h"
#include "tests/bench/machine/TempDirectory.h"
#include "tests/bench/oss/FakeMixer.h"

namespace {

FakePlayer::Options PlayerOptions(SimulatedMachine::Player player) {
    FakePlayer::Options options;
    options.installed = player == SimulatedMachine::Player::EndsAtOnce;
    return options;
}

}  // namespace

SimulatedMachine::SimulatedMachine(Player playerProgram)
    : bed(std::make_unique<BenchTestbed>()),
      mixer(std::make_unique<FakeMixer>(*bed)),
      console(std::make_unique<FakeConsole>(*bed)),
      ports(std::make_unique<SimulatedPorts>(SimulatedPorts::Fixture::Indirect)),
      pci(std::make_unique<PciDump>(simulatedaudiopc::Functions())),
      player(std::make_unique<FakePlayer>(PlayerOptions(playerProgram))),
      scratch(std::make_unique<TempDirectory>()),
      workingDirectory(std::make_unique<WorkingDirectory>(scratch->Path())) {}

// Defaulted here because the header only forward-declares the member types, and unique_ptr needs
// them complete to delete them.
SimulatedMachine::~SimulatedMachine() = default;

const std::string& SimulatedMachine::Directory() const { return scratch->Path(); }

void SimulatedMachine::ForgetAccesses() {
    mixer->ClearWrites();
    ports->ClearAccesses();
}
