#pragma once
// Runs through the built library on a machine without the OSS mixer whose sound cards are ALSA
// cards: each card's control node (a typical desktop card of one of the capture-selection
// layouts, or any AlsaMachineLayout: laptop, headset, HDMI, several cards), the bench's PCM
// plugin, the PCI bus (the card's audio function at 00:1f.3, or the layout's dump), the
// console, the port space with the test fixture, and the loopback station rendering every
// recording on the layout's station card, cabled for each run and answered as on the OSS
// station (every answer the first choice, OK or Yes).
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "tests/bench/AlsaBenchConfiguration.h"
#include "tests/bench/AlsaBenchPcm.h"
#include "tests/bench/AlsaMachineLayout.h"
#include "tests/bench/AlsaStationBench.h"
#include "tests/bench/BenchPaths.h"
#include "tests/bench/BenchTestbed.h"
#include "tests/bench/ComponentBoundary.h"
#include "tests/bench/FakeAlsaControl.h"
#include "tests/bench/FakeConsole.h"
#include "tests/bench/FakeMixer.h"
#include "tests/bench/FakePlayer.h"
#include "tests/bench/PciDump.h"
#include "tests/bench/ScriptedHost.h"
#include "tests/bench/SimulatedAudioPc.h"
#include "tests/bench/SimulatedPorts.h"
#include "tests/bench/TempDirectory.h"
#include "tests/bench/PrivateMedia.h"

class AlsaBoundary : public ::testing::Test {
protected:
    static constexpr char card[] = "Audio0";

    static constexpr char defaultConfiguration[] = "<config component=\"vudozeraze.so\"/>";

    // Starts the component on the bench with a typical card of `layout`; `configuration` is
    // the Initialize text.
    void Start(FakeCaptureLayout layout, const std::string& configuration = defaultConfiguration) {
        Start(AlsaMachineLayout::Desktop(layout), configuration);
    }

    // Starts the component on `machine`: its cards as card 0, 1, ..., its PCI bus, its PCM
    // settings; `control` is then the station card's control node, `controls` every card's.
    void Start(const AlsaMachineLayout& machine, const std::string& configuration = defaultConfiguration) {
        // The bed reserved the dump's variable before its thread started: this only replaces it.
        if (!machine.pciDumpFile.empty())
            machinePci.reset(new PciDump(PciDump::OfFile(PciDump::DataFile(machine.pciDumpFile))));
        for (std::size_t number = 0; number < machine.cards.size(); ++number)
            controls.push_back(std::make_unique<FakeAlsaControl>(bed, machine.cards[number].card,
                                                                 static_cast<int>(number),
                                                                 machine.cards[number].pciAddress));
        control = controls.at(static_cast<std::size_t>(machine.stationCard)).get();
        machine.ConfigurePcm(pcm);
        station = std::make_unique<AlsaStationBench>(*control, ports, pcm);
        host.AddObserver(*station);
        component = std::make_unique<ComponentBoundary>();
        component->Initialize(configuration.c_str());
        component->Register(&ScriptedHost::Callback);
    }

    void TearDown() override { component.reset(); }

    // The run's result, with the station cabled for it.
    XmlObject RunOnStation(const std::string& test, const std::string& attributes) {
        const std::string command =
            std::string("<runTest device=\"") + card + "\" test=\"" + test + "\" " + attributes + "/>";
        station->BeforeCommand(command);
        return XmlObject(component->Execute(command));
    }

    static std::string StateOf(const XmlObject& result) { return result.GetAttributeValue("currentState", ""); }
    static std::string ErrorOf(const XmlObject& result) {
        std::vector<XmlObject> errors = result.FindObjects("error");
        return errors.empty() ? "" : errors.front().GetAttributeValue("description", "") + " " + errors.front().GetContent();
    }

    // Declared in this order so that the component goes first and the bed nearly last. The
    // PCI dump and the player change the environment, which umockdev's thread reads: they
    // come before the bed starts that thread and go after it has ended.
    PciDump pci{simulatedaudiopc::Functions()};
    FakePlayer player;
    BenchTestbed bed;
    AlsaBenchConfiguration configuration;
    AlsaBenchPcm pcm;
    FakeConsole console{bed};
    SimulatedPorts ports{SimulatedPorts::Fixture::Indirect};
    PrivateMedia sounds;
    WorkingDirectory media{sounds.Path()};
    ScriptedHost host;
    std::unique_ptr<PciDump> machinePci;
    std::vector<std::unique_ptr<FakeAlsaControl>> controls;
    FakeAlsaControl* control = nullptr;
    std::unique_ptr<AlsaStationBench> station;
    std::unique_ptr<ComponentBoundary> component;
};
