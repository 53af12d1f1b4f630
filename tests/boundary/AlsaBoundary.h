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
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/PrivateMedia.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/alsa/AlsaMachineLayout.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakeConsole.h"
#include "simulator/machine/FakePlayer.h"
#include "simulator/machine/PciDump.h"
#include "simulator/machine/SimulatedAudioPc.h"
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/machine/SimulatedSoundCard.h"
#include "simulator/machine/TempDirectory.h"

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
        SimulatedSoundCard::Options options;
        options.alsaMachine = machine;
        soundCard = std::make_unique<SimulatedSoundCard>(SoundPath::Alsa, bed, options);
        control = soundCard->StationControl();
        station = soundCard->MakeStation(ports, player);
        host.AddObserver(*station);
        component = std::make_unique<ComponentBoundary>();
        component->Initialize(configuration.c_str());
        component->Register(&ScriptedHost::Callback);
    }

    void TearDown() override { component.reset(); }

    AlsaBenchPcm& Pcm() const { return *soundCard->Pcm(); }
    const std::vector<std::unique_ptr<FakeAlsaControl>>& Controls() const { return soundCard->Controls(); }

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
        return errors.empty() ? ""
                              : errors.front().GetAttributeValue("description", "") + " " + errors.front().GetContent();
    }

    // Declared in this order so that the component goes first and the bed nearly last. The
    // PCI dump and the player change the environment, which umockdev's thread reads: they
    // come before the bed starts that thread and go after it has ended.
    PciDump pci{simulatedaudiopc::Functions()};
    FakePlayer player;
    BenchTestbed bed;
    FakeConsole console{bed};
    SimulatedPorts ports{SimulatedPorts::Fixture::Indirect};
    PrivateMedia sounds;
    WorkingDirectory media{sounds.Path()};
    ScriptedHost host;
    std::unique_ptr<PciDump> machinePci;
    std::unique_ptr<SimulatedSoundCard> soundCard;
    // The card the station is cabled to.
    FakeAlsaControl* control = nullptr;
    std::unique_ptr<BenchStation> station;
    std::unique_ptr<ComponentBoundary> component;
};
