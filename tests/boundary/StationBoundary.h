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

#include "tests/bench/AlsaBenchConfiguration.h"
#include "tests/bench/AlsaBenchPcm.h"
#include "tests/bench/AlsaStationBench.h"
#include "tests/bench/FakeAlsaControl.h"
#include "tests/bench/StationBench.h"
#include "tests/boundary/LoopbackBoundary.h"

// The sound interface the station's machine offers the component: the OSS mixer and
// "/dev/dsp", or no OSS mixer but an ALSA card (its control node and the bench's PCM).
enum class BenchBackend { Oss, Alsa };

// scripts/valgrind.sh tells a table's rows on the two machines apart by these names at the end
// of their descriptions.
inline void PrintTo(BenchBackend backend, std::ostream* out) { *out << (backend == BenchBackend::Oss ? "oss" : "alsa"); }

class StationBoundary : public LoopbackBoundary {
protected:
    // 50 percent on both sides: where a card's levels come up.
    static constexpr int restingLevel = 0x3232;

    // OSS unless a suite runs its rows on both.
    virtual BenchBackend Backend() const { return BenchBackend::Oss; }

    void AddSoundCard() override {
        if (Backend() == BenchBackend::Oss) return LoopbackBoundary::AddSoundCard();
        alsaConfiguration = std::make_unique<AlsaBenchConfiguration>();
        alsaPcm = std::make_unique<AlsaBenchPcm>();
        alsaCard = std::make_unique<FakeAlsaControl>(bed, FakeAlsaCard::Typical(FakeCaptureLayout::PerInputSwitches));
    }

    void SetUp() override {
        LoopbackBoundary::SetUp();
        if (mixer) {
            for (int channel = 0; channel < FakeMixer::channelCount; ++channel) mixer->SetLevel(channel, restingLevel);
            station = std::make_unique<StationBench>(bed, *mixer, ports, player);
        } else {
            station = std::make_unique<AlsaStationBench>(*alsaCard, ports, *alsaPcm);
        }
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

    std::unique_ptr<AlsaBenchConfiguration> alsaConfiguration;
    std::unique_ptr<AlsaBenchPcm> alsaPcm;
    std::unique_ptr<FakeAlsaControl> alsaCard;
    std::unique_ptr<BenchStation> station;
};

// A suite whose rows each run twice: on the OSS machine and on the ALSA machine, the same
// station behind either.
template <class Row>
class OnBothBackends : public StationBoundary, public testing::WithParamInterface<std::tuple<Row, BenchBackend>> {
protected:
    BenchBackend Backend() const override { return std::get<1>(this->GetParam()); }
    const Row& Param() const { return std::get<0>(this->GetParam()); }
};

inline auto BothBackends() { return testing::Values(BenchBackend::Oss, BenchBackend::Alsa); }
