#pragma once
// Runs of the loopback and recording tests through the built library on the simulated
// loopback station: the loopback bench with a fake "/dev/dsp" whose recordings the station
// renders, cabled for each run as the test asks, and an operator who answers the prompts
// (every answer the first choice, OK or Yes) and changes the cabling as they ask.
#include <exception>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/bench/StationBench.h"
#include "tests/boundary/LoopbackBoundary.h"

class StationBoundary : public LoopbackBoundary {
protected:
    // 50 percent on both sides: where a card's levels come up.
    static constexpr int restingLevel = 0x3232;

    void SetUp() override {
        LoopbackBoundary::SetUp();
        for (int channel = 0; channel < FakeMixer::channelCount; ++channel) mixer->SetLevel(channel, restingLevel);
        station = std::make_unique<StationBench>(bed, *mixer, ports, player);
        host.OnEvent([this](const std::string& text) { return Answered(text); });
    }

    void TearDown() override {
        component.reset();
        LoopbackBoundary::TearDown();
    }

    // The run's result; `cabling` replaces the cabling the run asks for, when given.
    XmlObject RunOnStation(const std::string& test, const std::string& attributes,
                           const StationCabling* cabling = nullptr) {
        const std::string command =
            std::string("<runTest device=\"") + card + "\" test=\"" + test + "\" " + attributes + "/>";
        station->BeforeCommand(command);
        if (cabling) station->Station().SetCabling(*cabling);
        return XmlObject(component->Execute(command));
    }

    // The operation captions in order, each once however many progress events carried it.
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const std::string& event : host.EventsTagged("diagUpdate")) {
            std::string caption = XmlObject(event).GetAttributeValue("OperationCaption", "");
            if (!caption.empty() && (captions.empty() || captions.back() != caption)) captions.push_back(caption);
        }
        return captions;
    }

    // The levels a caption shows, written with two decimals.
    static std::vector<double> LevelsIn(const std::string& caption) {
        static const std::regex level(R"((-?\d+\.\d\d)(?!\d))");
        std::vector<double> levels;
        for (std::sregex_iterator it(caption.begin(), caption.end(), level), end; it != end; ++it)
            levels.push_back(std::stod((*it)[1].str()));
        return levels;
    }

    std::unique_ptr<StationBench> station;

private:
    std::string Answered(const std::string& text) {
        try {
            XmlObject event(text);
            if (event.GetTag() == "diagPrompt") station->PromptAnswered(event.GetContent());
        } catch (const std::exception&) {
            // a malformed event is the component's fault, which the test sees elsewhere
        }
        return "";
    }
};
