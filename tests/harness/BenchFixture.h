#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "tests/harness/BenchDebugLog.h"
#include "simulator/alsa/AlsaBenchConfiguration.h"
#include "simulator/alsa/AlsaBenchPcm.h"
#include "simulator/alsa/FakeAlsaControl.h"
#include "simulator/alsa/FakeAlsaSequencer.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakeConsole.h"
#include "simulator/machine/FakePlayer.h"
#include "simulator/machine/FakeToneDevice.h"
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/oss/FakeDsp.h"
#include "simulator/oss/FakeMixer.h"
#include "simulator/oss/FakeSequencer.h"

// A test with the simulated machine at hand: a fresh umockdev bed, and whichever fake devices
// the test adds. Nothing is there unless added, as on the machines here (no mixer, no
// sequencer, no speaker input device); the real console is there, so a test that sounds tones
// adds a console, present or absent. Everything goes again after the test, fakes first; the
// test fails when a fake's node or the bed itself is still there afterwards.
// A fixture that overrides SetUp calls this one first.
class BenchFixture : public ::testing::Test {
protected:
    ~BenchFixture() override;
    void SetUp() override;

    BenchTestbed& Bed() { return *bed; }
    // Each kind is added once per test (tone devices once per event number): umockdev cannot
    // create a node again in the bed that once had it.
    FakeMixer& AddMixer(const std::string& nodeName = "mixer");
    FakeDsp& AddDsp(const std::string& nodeName = "dsp");
    FakeConsole& AddConsole(FakeConsole::Presence presence = FakeConsole::Presence::Present);
    FakeSequencer& AddSequencer();
    FakeToneDevice& AddToneDevice(int eventNumber, FakeToneDevice::Kind kind = FakeToneDevice::Kind::Speaker);
    SimulatedPorts& AddPorts(SimulatedPorts::Fixture fixture = SimulatedPorts::Fixture::Indirect);
    FakePlayer& AddPlayer(const FakePlayer::Options& options = FakePlayer::Options());
    BenchDebugLog& CaptureDebugOutput();
    // An ALSA card's control node (card number `cardNumber`), with the bench's ALSA
    // configuration in force from the first one on.
    FakeAlsaControl& AddAlsaCard(const FakeAlsaCard& card, int cardNumber = 0,
                                 const std::string& pciAddress = "0000:00:1f.3");
    // The PCM side of the ALSA cards (plays and records through the bench's PCM plugin).
    AlsaBenchPcm& AddAlsaPcm();
    // The ALSA sequencer, with a synth port unless told otherwise.
    FakeAlsaSequencer& AddAlsaSequencer(FakeAlsaSequencer::Synth synth = FakeAlsaSequencer::Synth::Present);

private:
    // The nodes of the fakes added so far.
    std::vector<std::string> NodePaths() const;

    std::unique_ptr<BenchTestbed> bed;
    // Declared after the bed, so they go before it.
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<FakeDsp> dsp;
    std::unique_ptr<FakeConsole> console;
    std::unique_ptr<FakeSequencer> sequencer;
    std::vector<std::unique_ptr<FakeToneDevice>> toneDevices;
    std::unique_ptr<SimulatedPorts> ports;
    std::unique_ptr<FakePlayer> player;
    std::unique_ptr<BenchDebugLog> debugLog;
    std::unique_ptr<AlsaBenchConfiguration> alsaConfiguration;
    std::vector<std::unique_ptr<FakeAlsaControl>> alsaCards;
    std::unique_ptr<AlsaBenchPcm> alsaPcm;
    std::unique_ptr<FakeAlsaSequencer> alsaSequencer;
};
