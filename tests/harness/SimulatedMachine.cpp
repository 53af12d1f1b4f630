/*
 * Puts the parts of the simulated PC together and keeps them alive as one. The order of the
 * members in the class decides the order of building: the bed comes before the mixer and the
 * console, which are given a reference to it, and the scratch directory before the working
 * directory made from its path. Destruction runs the other way round.
 */
#include "tests/harness/SimulatedMachine.h"

#include <vector>

#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakeConsole.h"
#include "simulator/machine/FakePlayer.h"
#include "simulator/machine/PciDump.h"
#include "simulator/machine/SimulatedAudioPc.h"
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/machine/TempDirectory.h"
#include "simulator/oss/FakeMixer.h"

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

// Defaulted here because deleting through unique_ptr needs the complete types, which the header
// only declares.
SimulatedMachine::~SimulatedMachine() = default;

const std::string& SimulatedMachine::Directory() const { return scratch->Path(); }

void SimulatedMachine::ForgetAccesses() {
    mixer->ClearWrites();
    ports->ClearAccesses();
}
