#pragma once
// The simulated machine the tests of the loopback measurement tests run on (all eight test
// suites use it): a bench mixer, the test fixture on the secondary ATA ports, a fake player, the
// synthesized recorder, and a component with a recording host, so that prompts, progress and
// captions reach a log. Also the expected mixer and relay log lines, spelt once.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "audio/hardware/SoundCard.h"
#include "common/StringUtils.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "test/Test.h"
#include "tests/audio/tests/loopback/SynthesizedRecorder.h"
#include "tests/harness/BenchFixture.h"
#include "tests/device/BenchComponent.h"

// Mixer channel numbers the component reaches (OSS order) and the percent of each volume step.
namespace mixerlog {
inline constexpr int vol = 0, pcm = 4, line = 6, mic = 7, cd = 8, rec = 11, video = 22;
inline constexpr int quarter = 25, half = 50, threeQuarters = 75;

// One level write of the same percent on both sides.
inline std::string Level(int channel, int percent) {
    return strprintf("write ch=%d value=0x%x", channel, static_cast<unsigned int>(percent * 256 + percent));
}
// Making the channel the only recording source.
inline std::string Source(int channel) { return strprintf("recsrc mask=0x%x", 1u << channel); }
}  // namespace mixerlog

class LoopbackBench : public BenchFixture {
protected:
    void SetUp() override {
        BenchFixture::SetUp();
        mixer = &AddMixer();
        ports = &AddPorts(SimulatedPorts::Fixture::Indirect);
        player = &AddPlayer();
        component.SetComponentName("rodadev");
        component.SetCallback(ScriptedHost::Callback);
        pTestComponent = &component;
    }
    void TearDown() override { pTestComponent = nullptr; }

    // Runs the test as the host's run command would, with these attributes besides the names;
    // returns the result element.
    XmlObject RunTest(::Test& test, const std::map<std::string, std::string>& attributes = {}) {
        XmlObject request;
        request.SetTag(xmldef::runTest);
        request.SetAttribute(xmldef::device, card.GetName());
        request.SetAttribute(xmldef::test, test.GetName());
        for (const auto& attribute : attributes) request.SetAttribute(attribute.first, attribute.second);
        return XmlObject(test.Run(request));
    }

    // The result's state word and its error element's description and content ("" when none).
    static std::string State(const XmlObject& result) { return result.GetAttributeValue(xmldef::currentState, ""); }
    static std::string ErrorDescription(const XmlObject& result) {
        std::vector<XmlObject> errors = result.FindObjects(xmldef::error);
        return errors.empty() ? "" : errors.front().GetAttributeValue(xmldef::description, "");
    }
    static std::string ErrorText(const XmlObject& result) {
        std::vector<XmlObject> errors = result.FindObjects(xmldef::error);
        return errors.empty() ? "" : errors.front().GetContent();
    }

    // What the test said about its failure: the error's content without the device description
    // and the processor note that the run sequence puts around it.
    std::string ErrorReport(const XmlObject& result) const {
        std::string text = ErrorText(result);
        std::string head = card.GetDescription() + ", ";
        if (!card.GetDescription().empty() && text.rfind(head, 0) == 0) text.erase(0, head.size());
        std::size_t note = text.rfind("Ran on CPU ");
        if (note == std::string::npos) return text;
        text.erase(note);
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, ", ") == 0) text.erase(text.size() - 2);
        return text;
    }

    // The messages of the prompts the operator was shown, in order.
    std::vector<std::string> PromptMessages() const {
        std::vector<std::string> messages;
        for (const std::string& text : host.EventsTagged(xmldef::diagPrompt))
            messages.push_back(XmlObject(text).GetContent());
        return messages;
    }
    // Every operation caption the host was sent, repeats dropped.
    std::vector<std::string> OperationCaptions() const {
        std::vector<std::string> captions;
        for (const std::string& text : host.EventsTagged(xmldef::diagUpdate)) {
            std::string caption = XmlObject(text).GetAttributeValue(xmldef::OperationCaption, "");
            if (!caption.empty() && (captions.empty() || captions.back() != caption)) captions.push_back(caption);
        }
        return captions;
    }
    // The files the player was asked to play, in order. Taken from the starts: a tone is
    // stopped when its recording ends, whether or not it has played to its end.
    std::vector<std::string> PlayedFiles() const {
        std::vector<std::string> files;
        for (const std::vector<std::string>& run : player->StartedArguments())
            files.push_back(run.empty() ? "" : run.front());
        return files;
    }
    // The values written to relay register 0x1292, in order: through the secondary ATA ports
    // (its write index, then the byte) or, in direct mode, to port 0x1292 itself.
    std::vector<int> RelayWrites() const {
        std::vector<int> values;
        std::vector<std::string> accesses = ports->Accesses();
        for (std::size_t i = 0; i < accesses.size(); ++i) {
            unsigned int value = 0;
            bool indirect = accesses[i] == "outb 0x176 0x50" && i + 1 < accesses.size() &&
                            std::sscanf(accesses[i + 1].c_str(), "outb 0x171 0x%x", &value) == 1;
            if (indirect || std::sscanf(accesses[i].c_str(), "outb 0x1292 0x%x", &value) == 1)
                values.push_back(static_cast<int>(value));
        }
        return values;
    }

    SoundCard card{"Audio1"};
    BenchComponent component;
    ScriptedHost host;
    SynthesizedRecorder recorder;
    FakeMixer* mixer = nullptr;
    SimulatedPorts* ports = nullptr;
    FakePlayer* player = nullptr;
};
