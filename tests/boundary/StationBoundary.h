#pragma once
// Runs of the loopback and recording tests through the built library on the simulated
// loopback station: the loopback bench with a fake "/dev/dsp" whose recordings the station
// renders, cabled for each run as the test asks, and an operator who answers the prompts
// (every answer the first choice, OK or Yes) and changes the cabling as they ask.
#include <exception>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "simulator/machine/SimulatedSoundCard.h"
#include "tests/boundary/LoopbackBoundary.h"

// scripts/valgrind.sh tells a table's rows on the two machines apart by these names at the end
// of their descriptions.
inline void PrintTo(SoundPath path, std::ostream* out) { *out << SoundPathName(path); }

class StationBoundary : public LoopbackBoundary {
protected:
    // OSS unless a suite runs its rows on both.
    virtual SoundPath Path() const { return SoundPath::Oss; }

    // The OSS mixer, or the ALSA card; the station comes once the component has found it.
    void AddSoundCard() override {
        soundCard = std::make_unique<SimulatedSoundCard>(Path(), bed);
        mixer = soundCard->Mixer();
    }

    void SetUp() override {
        LoopbackBoundary::SetUp();
        station = soundCard->MakeStation(ports, player);
        host.AddObserver(*station);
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

    // The run ended as a row of a table says: passed for an empty `error`, else failed with it;
    // a mismatch shows the station's log.
    void ExpectOutcome(const XmlObject& result, const std::string& error) const {
        const std::string log = testing::PrintToString(station->LogLines());
        if (error.empty()) {
            EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result) << " " << ErrorTextOf(result) << "\n" << log;
            return;
        }
        EXPECT_EQ(StateOf(result), "failed") << log;
        EXPECT_EQ(ErrorOf(result), error) << ErrorTextOf(result) << "\n" << log;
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

    std::unique_ptr<BenchStation> station;
};

// A suite whose rows each run twice: on the OSS machine and on the ALSA machine, the same
// station behind either.
template <class Row>
class OnBothBackends : public StationBoundary, public testing::WithParamInterface<std::tuple<Row, SoundPath>> {
protected:
    SoundPath Path() const override { return std::get<1>(this->GetParam()); }
    const Row& Param() const { return std::get<0>(this->GetParam()); }
};

inline auto BothBackends() { return testing::Values(SoundPath::Oss, SoundPath::Alsa); }
