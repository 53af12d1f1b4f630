#pragma once
// Runs through the built library on a machine without the OSS mixer whose sound card is an
// ALSA card: the card's control node (one of the capture-selection layouts), the bench's
// PCM plugin, the PCI bus with the card's audio function at 00:1f.3, the console, the port
// space with the test fixture, and the loopback station rendering every recording, cabled for
// each run and answered as on the OSS station (every answer the first choice, OK or Yes).
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "tests/bench/AlsaBenchConfiguration.h"
#include "tests/bench/AlsaBenchPcm.h"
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

    // Starts the component on the bench with `layout`; `configuration` is the Initialize text.
    void Start(FakeCaptureLayout layout,
               const std::string& configuration = "<config component=\"vudozeraze.so\"/>") {
        control = std::make_unique<FakeAlsaControl>(bed, FakeAlsaCard::Typical(layout));
        station = std::make_unique<AlsaStationBench>(*control, ports, pcm);
        host.OnEvent([this](const std::string& text) {
            station->OperatorSaw(text);
            return std::string();
        });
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
    std::unique_ptr<FakeAlsaControl> control;
    std::unique_ptr<AlsaStationBench> station;
    std::unique_ptr<ComponentBoundary> component;
};
