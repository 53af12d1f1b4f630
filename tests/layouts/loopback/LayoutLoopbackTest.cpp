// Every real machine's mixer layout on the loopback station, through the built component: each
// loopback test the layout can carry passes on a healthy station, a test that asks for an input
// the layout lacks fails naming it, and with the station's loop muted every one fails. Which
// jack each of the station's cables reaches is the station's own rule (AlsaStationState), not
// the component's. Layouts of one shape (the same elements of the parts that route, enumerated
// items, sides that can be set apart, and a wave level the user left audible or not) route
// alike: the whole set runs on the first of each shape, the healthy frequency response on the
// first of each shape with other names for those parts; the others are in the row of the one
// that stands for them, not in a run of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

std::string BaseName(const std::string& file) { return file.substr(file.find_last_of('/') + 1); }

// The first layout of a shape with its names for the parts that route.
struct LayoutRow {
    std::string file;
    // The first layout of its routing shape: it runs every test. Otherwise it runs the frequency
    // response, so that the component is seen to find every name the station's cables go to.
    bool firstOfShape = false;
    // The first of its shape to run the tests it carries on a muted loop (see Rows).
    bool mutedLoop = false;
    // The layouts of the same shape and names whose runs this row's stand for.
    std::vector<std::string> alike;
};

void PrintTo(const LayoutRow& row, std::ostream* out) {
    *out << BaseName(row.file);
    if (!row.alike.empty()) *out << " (for " << row.alike.size() << " more)";
}

// The user's wave level as recorded is silent: the frequency response test plays at the level
// it finds (it sets Master, never the wave), as on the real machine.
bool WaveLeftSilent(const FakeAlsaCard& card) {
    const FakeAlsaElement* pcm = card.Find("PCM Playback Volume");
    if (!pcm) return false;
    for (long value : pcm->values)
        if (value == pcm->minimum) return true;
    return false;
}

// Where the station's cables go on a card (AlsaStationState's rule): the output jack the
// line-out cable is in (empty: the jack of Master) and the jack of each other cable (empty:
// none).
struct Cables {
    std::string output;
    std::map<StationInput, std::string> jacks;
};

Cables CablesOf(const FakeAlsaCard& card) {
    Cables cables{AlsaStationState::CableOutputOf(card), {}};
    for (StationInput input : {StationInput::Mic, StationInput::Line, StationInput::CD, StationInput::Aux})
        cables.jacks[input] = AlsaStationState::CabledJackOf(card, input);
    return cables;
}

// What the way to the station's line-out cable (Master, then the jack it is plugged into)
// makes of a level asked for one side alone.
enum class OneSide {
    // One of them has a volume that sets the two sides apart, or a switch for each side: that
    // side plays, the other is silent.
    PlaysAlone,
    // Each volume is one value for both sides and neither has a switch for each: the level
    // asked of a side reaches both or neither, and one of the turns is silent.
    TakesBoth,
    // No volume and no such switch: both sides play at the level found; the bridged loop hears
    // them alike.
    NoLevel,
};

OneSide OneSideOn(const FakeAlsaCard& card, const Cables& cables) {
    OneSide result = OneSide::NoLevel;
    for (const std::string& stage : {std::string("Master"), cables.output}) {
        const FakeAlsaElement* volume = stage.empty() ? nullptr : card.Find(stage + " Playback Volume");
        if (volume && volume->channels > 1) return OneSide::PlaysAlone;
        if (volume) result = OneSide::TakesBoth;
    }
    for (const std::string& stage : {std::string("Master"), cables.output}) {
        const FakeAlsaElement* sides = stage.empty() ? nullptr : card.Find(stage + " Playback Switch");
        if (sides && sides->channels > 1) return OneSide::PlaysAlone;
    }
    return result;
}

struct LoopbackRun {
    const char* test;
    const char* attributes;
    // The station's cables the run records through.
    std::vector<StationInput> inputs;
    // It plays at the wave level it finds.
    bool playsAtTheWaveLevelFound = false;
    // It opens one output side at a time through the master level.
    bool opensOneSide = false;
};

const LoopbackRun loopbackRuns[] = {
    {"frequencyResponseTest", "", {StationInput::Mic}, true},
    {"harmonicDistortionTest", "", {StationInput::Mic}},
    {"volumeLoopbackToMicTest", "", {StationInput::Mic}},
    {"internalLoopbackToLineTest", "", {StationInput::Mic}},
    {"internalLoopbackToLineTest", "loopbackToMic=\"0\"", {StationInput::Line}},
    {"fidelityCrosstalkTest", "", {StationInput::Line}, false, true},
};

// The run passes on a healthy station with this card: the station's cables reach the inputs it
// records, and the card can give it the output it plays.
bool Carries(const FakeAlsaCard& card, const Cables& cables, const LoopbackRun& run) {
    for (StationInput input : run.inputs)
        if (cables.jacks.at(input).empty()) return false;
    if (run.opensOneSide && OneSideOn(card, cables) == OneSide::TakesBoth) return false;
    return !(run.playsAtTheWaveLevelFound && WaveLeftSilent(card));
}

const char* const recordingRoles[] = {"MIC", "LINE", "CD", "AUX", "ADC", "SELECTOR"};

// A part of the recording side; an input's playback controls (its monitor) mix it into the
// outputs instead, which only a loop brings back.
bool OfTheRecording(const std::string& part) {
    if (part.find(" Playback ") != std::string::npos) return false;
    for (const char* role : recordingRoles)
        if (part.rfind(role, 0) == 0) return true;
    return false;
}

// What the routing of a card depends on, with the names of its parts replaced by the parts they
// play as the station finds them (the output jack its line-out cable is in, the jacks its other
// cables reach, Master, PCM, the ADC, the source selector and its items): the elements of those
// parts, of Master and the output jack whether each side has a level of its own, and whether the
// wave level was left silent. Sorted, one a line; `recordingOnly`: the parts of the inputs, the
// ADC and the selector that set what the recording hears (OfTheRecording).
std::string RoutingShapeOf(const FakeAlsaCard& card, const Cables& cables, bool recordingOnly = false) {
    std::map<std::string, std::string> roles = {{"Master", "MASTER"},
                                                {"PCM", "PCM"},
                                                {"Capture", "ADC"},
                                                {"Input Source", "SELECTOR"},
                                                {"Capture Source", "SELECTOR"}};
    if (!cables.output.empty()) roles[cables.output] = "OUTPUT";
    for (const auto& [input, role] : {std::pair<StationInput, const char*>{StationInput::Mic, "MIC"},
                                      {StationInput::Line, "LINE"},
                                      {StationInput::CD, "CD"},
                                      {StationInput::Aux, "AUX"}}) {
        const std::string& jack = cables.jacks.at(input);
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
            // of which may be absent (an absent switch is on; the component turns a present one
            // on): whether the part is there is what routes, once; of Master and the output
            // jack, also whether each has a volume or a switch and whether it sets each side
            // apart (which of them sets the master level, and whether one side plays alone).
            const bool gain = role == std::string("MASTER") || role == std::string("PCM") ||
                              role == std::string("OUTPUT") || role == std::string("ADC");
            std::string part = gain ? role : role + rest;
            const bool masterLevel = role == std::string("MASTER") || role == std::string("OUTPUT");
            if (masterLevel && (rest == " Playback Volume" || rest == " Playback Switch")) {
                if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
                part += rest == " Playback Switch" ? " switch" : " level";
                if (element.channels > 1) part += " for each side";
            }
            for (const std::string& item : items) part += "|" + item;
            if (gain && std::find(parts.begin(), parts.end(), part) != parts.end()) continue;
            parts.push_back(part);
        }
    }
    std::sort(parts.begin(), parts.end());
    std::string shape;
    for (const std::string& part : parts)
        if (!recordingOnly || OfTheRecording(part)) shape += part + "\n";
    return shape;
}

// One row for each shape with its names; the other layouts of those are listed in it. With
// the loop muted no output of the card reaches any input: each recording hears an input's own
// hiss through the recording side's gains (its capture levels, boosts and switches, which the
// component sets), whatever the output side holds. So the muted runs go on the first layout of
// each recording side (OfTheRecording) and set of tests carried.
std::vector<LayoutRow> Rows() {
    std::vector<LayoutRow> rows;
    std::set<std::string> shapes, mutedSides;
    std::map<std::string, std::size_t> names;
    for (const std::string& file : MixerLayoutFiles()) {
        const FakeAlsaCard card = AmixerLayout::OfFile(file).cards.front();
        const Cables cables = CablesOf(card);
        const std::string shape = RoutingShapeOf(card, cables);
        std::string named = shape + cables.output;
        for (const auto& [input, jack] : cables.jacks) named += "\n" + jack;
        const auto [row, firstOfNames] = names.emplace(named, rows.size());
        if (!firstOfNames) {
            rows[row->second].alike.push_back(BaseName(file));
            continue;
        }
        LayoutRow next{file, shapes.insert(shape).second, false, {}};
        if (next.firstOfShape) {
            std::string muted = RoutingShapeOf(card, cables, true);
            for (const LoopbackRun& run : loopbackRuns) muted += Carries(card, cables, run) ? "1" : "0";
            next.mutedLoop = mutedSides.insert(muted).second;
        }
        rows.push_back(next);
    }
    return rows;
}

std::string RowName(const testing::TestParamInfo<LayoutRow>& info) {
    std::string name = BaseName(info.param.file);
    name = name.substr(0, name.rfind(".txt"));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

class LayoutLoopback : public AlsaBoundary, public testing::WithParamInterface<LayoutRow> {
protected:
    void SetUp() override {
        machine = AlsaMachineLayout::OfAmixerLayout(GetParam().file);
        // At the recording's own rate no conversion is needed, which is most of a run's time.
        machine.rates["0"] = {22050};
        Start(machine);
        component->Execute("<id/>");
        state = &dynamic_cast<AlsaStationBench&>(*station).State();
    }

    // What the station's cable into `input` is plugged into on this card; empty: nowhere.
    std::string Jack(StationInput input) const { return state->CabledJack(input); }

    const FakeAlsaCard& Card() const { return machine.cards.front().card; }
    bool Carries(const LoopbackRun& run) const { return ::Carries(Card(), CablesOf(Card()), run); }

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
    bool askedForAMissingInput = false;
    for (const LoopbackRun& run : runs) {
        const XmlObject result = Run(run);
        if (Carries(run)) {
            EXPECT_EQ(StateOf(result), "passed") << run.test << ": " << ErrorOf(result) << "\n" << Journal();
            continue;
        }
        EXPECT_EQ(StateOf(result), "failed") << run.test;
        // Without the input, the failure names it and the card; never a measurement of another.
        for (StationInput input : run.inputs) {
            if (!Jack(input).empty()) continue;
            askedForAMissingInput = true;
            EXPECT_THAT(ErrorOf(result),
                        AllOf(HasSubstr(MissingWord(input)), HasSubstr("hw:0"), HasSubstr(Card().mixerName)))
                << run.test << "\n"
                << Journal();
        }
    }
    if (!GetParam().firstOfShape) return;
    // A test asked to record an input the card has no jack for fails, naming the input and the
    // card (where none of the runs above asked for one).
    for (const auto& [input, attributes] :
         {std::pair<StationInput, const char*>{StationInput::CD, "RecSrc=\"SelectCD\""},
          {StationInput::Line, "RecSrc=\"SelectLine\""}}) {
        if (askedForAMissingInput || !Jack(input).empty()) continue;
        const XmlObject result = RunOnStation("harmonicDistortionTest", std::string(attributes) + " retries=\"0\"");
        EXPECT_EQ(StateOf(result), "failed") << attributes;
        EXPECT_THAT(ErrorOf(result),
                    AllOf(HasSubstr(MissingWord(input)), HasSubstr("hw:0"), HasSubstr(Card().mixerName)))
            << attributes;
        break;
    }
    if (!GetParam().mutedLoop) return;
    // The tests it carries fail once nothing comes back (the others failed above already).
    station->SetFaults({StationFault::NoLoopback});
    for (const LoopbackRun& run : loopbackRuns) {
        if (Carries(run)) {
            EXPECT_EQ(StateOf(Run(run)), "failed") << run.test << " with the loop muted\n" << Journal();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, LayoutLoopback, testing::ValuesIn(Rows()), RowName);
