#pragma once
// Runs of the interactive tests through the built library, as a host makes them: the bench's
// mixer (so a card "Audio0" is found), console and player, and a scripted host that answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/PrivateMedia.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakeConsole.h"
#include "simulator/machine/FakePlayer.h"
#include "simulator/machine/SimulatedSoundCard.h"
#include "simulator/machine/TempDirectory.h"
#include "simulator/oss/FakeMixer.h"

class BoundaryRun : public ::testing::Test {
protected:
    static constexpr char card[] = "Audio0";
    static constexpr char speaker[] = "intspk0";

    void SetUp() override {
        AddSoundCard();
        console = std::make_unique<FakeConsole>(bed);
        component = std::make_unique<ComponentBoundary>();
        component->Initialize("<config component=\"vudozeraze.so\"/>");
        component->Register(&ScriptedHost::Callback);
        XmlObject devices(component->Execute("<id/>"));
        ASSERT_EQ(devices.FindObjects("device").size(), 2u) << devices.GetXmlString();
    }

    void TearDown() override { component.reset(); }

    // The machine's sound card as the component will find it: the OSS mixer here.
    virtual void AddSoundCard() {
        soundCard = std::make_unique<SimulatedSoundCard>(SoundPath::Oss, bed);
        mixer = soundCard->Mixer();
    }

    // The result of one run; `attributes` are added to the run command as they are.
    XmlObject Run(const std::string& device, const std::string& test, const std::string& attributes = "") {
        return XmlObject(
            component->Execute("<runTest device=\"" + device + "\" test=\"" + test + "\" " + attributes + "/>"));
    }

    void Cancel(const std::string& device, const std::string& test) {
        component->Execute("<cancelTest device=\"" + device + "\" test=\"" + test + "\"/>");
    }

    // The description of the result's error element; empty when it has none.
    static std::string ErrorOf(const XmlObject& result) {
        std::vector<XmlObject> errors = result.FindObjects("error");
        return errors.empty() ? "" : errors.front().GetAttributeValue("description", "");
    }

    static std::string StateOf(const XmlObject& result) { return result.GetAttributeValue("currentState", ""); }

    // The progress events' percentages and operation captions, in order.
    std::vector<std::string> Progress() const {
        std::vector<std::string> steps;
        for (const std::string& event : host.EventsTagged("diagUpdate")) {
            XmlObject update(event);
            steps.push_back(update.GetAttributeValue("percentComplete", "") + " " +
                            update.GetAttributeValue("OperationCaption", ""));
        }
        return steps;
    }

    // Declared in this order so that the component goes first and the bed last.
    BenchTestbed bed;
    std::unique_ptr<SimulatedSoundCard> soundCard;
    // The card's OSS mixer; null on a machine whose card is an ALSA card.
    FakeMixer* mixer = nullptr;
    std::unique_ptr<FakeConsole> console;
    FakePlayer player;
    PrivateMedia sounds;
    WorkingDirectory media{sounds.Path()};
    ScriptedHost host;
    std::unique_ptr<ComponentBoundary> component;
};
