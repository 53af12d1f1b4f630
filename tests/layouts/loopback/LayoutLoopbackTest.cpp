// Every real machine's mixer layout on the loopback station, through the built component: each
// loopback test the layout can carry passes on a healthy station, a test that asks for an input
// the layout lacks fails naming it, and with the station's loop muted every one fails. Which
// jack each of the station's cables reaches is the station's own rule (AlsaStationState), not
// the component's. Layouts of one shape (the same elements, enumerated items and channel
// counts, and a wave level the user left audible or not) route alike: the whole set runs on the
// first of each shape, the healthy frequency response on every other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "simulator/alsa/AlsaStationBench.h"
#include "simulator/alsa/AmixerLayout.h"
#include "simulator/alsa/AlsaStationState.h"
#include "tests/boundary/AlsaBoundary.h"

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LayoutLoopback);

using testing::AllOf;
using testing::HasSubstr;

namespace {

struct LayoutRow {
    std::string file;
    // The first layout of its routing shape: it runs every test.
    bool firstOfShape = false;
    // The first of its shape with these names for its parts: it runs the frequency response, so
    // that the component is seen to find every name the station's cables go to.
    bool firstOfNames = false;
    // The layout whose runs stand for this one's.
    std::string standsFor;
};

void PrintTo(const LayoutRow& row, std::ostream* out) { *out << row.file.substr(row.file.find_last_of('/') + 1); }

// The user's wave level as recorded is silent: the frequency response test plays at the level
// it finds (it sets Master, never the wave), as on the real machine.
bool WaveLeftSilent(const FakeAlsaCard& card) {
    const FakeAlsaElement* pcm = card.Find("PCM Playback Volume");
    if (!pcm) return false;
    for (long value : pcm->values)
        if (value == pcm->minimum) return true;
    return false;
}

// What the routing of a card depends on, with the names of its parts replaced by the parts they
// play as the station finds them (the output jack its line-out cable is in, the jacks its other
// cables reach, Master, PCM, the ADC, the source selector and its items): the elements of those
// parts with their channel counts, and whether the wave level was left silent.
std::string RoutingShapeOf(const FakeAlsaCard& card) {
    std::map<std::string, std::string> roles = {{"Master", "MASTER"},
                                                {"PCM", "PCM"},
                                                {"Capture", "ADC"},
                                                {"Input Source", "SELECTOR"},
                                                {"Capture Source", "SELECTOR"}};
    const std::string output = AlsaStationState::CableOutputOf(card);
    if (!output.empty()) roles[output] = "OUTPUT";
    for (const auto& [input, role] : {std::pair<StationInput, const char*>{StationInput::Mic, "MIC"},
                                      {StationInput::Line, "LINE"},
                                      {StationInput::CD, "CD"},
                                      {StationInput::Aux, "AUX"}}) {
        const std::string jack = AlsaStationState::CabledJackOf(card, input);
        if (!jack.empty()) roles[jack] = role;
    }
    std::vector<std::string> parts = {WaveLeftSilent(card) ? "silent wave" : "wave"};
    for (const FakeAlsaElement& element : card.elements) {
        if (element.index != 0) continue;
        for (const auto& [name, role] : roles) {
            if (element.name.rfind(name, 0) != 0) continue;
            const std::string rest = element.name.substr(name.size());
            // "Mic Boost Volume" is MIC's boost; "Headphone Mic Playback Volume" no part of OUTPUT's.
            static const std::set<std::string> ownSuffixes = {
                "",          " Playback Volume", " Playback Switch", " Capture Volume", " Capture Switch",
                " Volume",   " Switch",          " Boost",           " Boost Volume",   " Boost Capture Volume",
                " Jack Mode"};
            if (!ownSuffixes.count(rest)) continue;
            std::set<std::string> items;
            for (const std::string& item : element.items) items.insert(roles.count(item) ? roles[item] : "other");
            // Master, PCM, the output jack and the ADC are each a volume times a switch, either
            // of which may be absent: whether the part is there is what routes.
            const bool gain = role == std::string("MASTER") || role == std::string("PCM") ||
                              role == std::string("OUTPUT") || role == std::string("ADC");
            std::string part = gain ? role : role + rest;
            for (const std::string& item : items) part += "|" + item;
            parts.push_back(part);
        }
    }
    std::sort(parts.begin(), parts.end());
    std::string shape;
    for (const std::string& part : parts) shape += part + "\n";
    return shape;
}

std::vector<LayoutRow> Rows() {
    std::vector<LayoutRow> rows;
    std::map<std::string, std::string> shapes, names;
    for (const std::string& file : MixerLayoutFiles()) {
        const FakeAlsaCard card = AmixerLayout::OfFile(file).cards.front();
        const std::string shape = RoutingShapeOf(card);
        std::string named = shape + AlsaStationState::CableOutputOf(card);
        for (StationInput input : {StationInput::Mic, StationInput::Line, StationInput::CD, StationInput::Aux})
            named += "\n" + AlsaStationState::CabledJackOf(card, input);
        const bool firstOfShape = shapes.emplace(shape, file).second;
        const bool firstOfNames = names.emplace(named, file).second;
        rows.push_back({file, firstOfShape, firstOfNames, shapes[shape]});
    }
    return rows;
}

std::string RowName(const testing::TestParamInfo<LayoutRow>& info) {
    std::string name = info.param.file.substr(info.param.file.find_last_of('/') + 1);
    name = name.substr(0, name.rfind(".txt"));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

struct LoopbackRun {
    const char* test;
    const char* attributes;
    // The station's cables the run records through.
    std::vector<StationInput> inputs;
    // It plays at the wave level it finds.
    bool playsAtTheWaveLevelFound = false;
};

const LoopbackRun loopbackRuns[] = {
    {"frequencyResponseTest", "", {StationInput::Mic}, true},
    {"harmonicDistortionTest", "", {StationInput::Mic}},
    {"volumeLoopbackToMicTest", "", {StationInput::Mic}},
    {"internalLoopbackToLineTest", "", {StationInput::Mic}},
    {"internalLoopbackToLineTest", "loopbackToMic=\"0\"", {StationInput::Line}},
};

class LayoutLoopback : public AlsaBoundary, public testing::WithParamInterface<LayoutRow> {
protected:
    void SetUp() override {
        if (!GetParam().firstOfNames) {
            GTEST_SKIP() << "routes as " << GetParam().standsFor << ", with the same names";
        }
        machine = AlsaMachineLayout::OfAmixerLayout(GetParam().file);
        // At the recording's own rate no conversion is needed, which is most of a run's time.
        machine.rates["0"] = {22050};
        Start(machine);
        component->Execute("<id/>");
        state = &dynamic_cast<AlsaStationBench&>(*station).State();
    }

    // What the station's cable into `input` is plugged into on this card; empty: nowhere.
    std::string Jack(StationInput input) const { return state->CabledJack(input); }

    bool Carries(const LoopbackRun& run) const {
        for (StationInput input : run.inputs)
            if (Jack(input).empty()) return false;
        return !(run.playsAtTheWaveLevelFound && WaveLeftSilent(machine.cards.front().card));
    }

    XmlObject Run(const LoopbackRun& run) {
        return RunOnStation(run.test, std::string(run.attributes) + " retries=\"0\"");
    }

    std::string Journal() const { return testing::PrintToString(station->LogLines()); }

    AlsaMachineLayout machine;
    const AlsaStationState* state = nullptr;
};

const char* MissingWord(StationInput input) {
    switch (input) {
        case StationInput::Mic: return "Mic";
        case StationInput::Line: return "Line";
        case StationInput::CD: return "CD";
        case StationInput::Aux: return "Aux";
        case StationInput::None: break;
    }
    return "";
}

}  // namespace

TEST_P(LayoutLoopback, CarriesTheTestsItsJacksAllowNamesWhatItLacksAndFailsOnAMutedLoop) {
    const std::vector<LoopbackRun> runs(
        std::begin(loopbackRuns), GetParam().firstOfShape ? std::end(loopbackRuns) : std::begin(loopbackRuns) + 1);
    for (const LoopbackRun& run : runs) {
        const XmlObject result = Run(run);
        if (Carries(run)) {
            EXPECT_EQ(StateOf(result), "passed") << run.test << ": " << ErrorOf(result) << "\n" << Journal();
            continue;
        }
        EXPECT_EQ(StateOf(result), "failed") << run.test;
        // Without the input, the failure names it and the card; never a measurement of another.
        for (StationInput input : run.inputs) {
            if (Jack(input).empty()) {
                EXPECT_THAT(ErrorOf(result), AllOf(HasSubstr(MissingWord(input)), HasSubstr("hw:0")))
                    << run.test << "\n"
                    << Journal();
            }
        }
    }
    if (!GetParam().firstOfShape) return;
    // A test that asks for an input the card has no jack for fails, naming the input and the card.
    for (const auto& [input, attributes] :
         {std::pair<StationInput, const char*>{StationInput::CD, "RecSrc=\"SelectCD\""},
          {StationInput::Line, "RecSrc=\"SelectLine\""}}) {
        if (!Jack(input).empty()) continue;
        const XmlObject result = RunOnStation("harmonicDistortionTest", std::string(attributes) + " retries=\"0\"");
        EXPECT_EQ(StateOf(result), "failed") << attributes;
        EXPECT_THAT(ErrorOf(result), AllOf(HasSubstr(MissingWord(input)), HasSubstr("hw:0"),
                                           HasSubstr(machine.cards.front().card.mixerName)))
            << attributes;
        break;
    }
    // The tests it carries fail once nothing comes back (the others failed above already).
    station->SetFaults({StationFault::NoLoopback});
    for (const LoopbackRun& run : loopbackRuns) {
        if (Carries(run)) {
            EXPECT_EQ(StateOf(Run(run)), "failed") << run.test << " with the loop muted\n" << Journal();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, LayoutLoopback, testing::ValuesIn(Rows()), RowName);
