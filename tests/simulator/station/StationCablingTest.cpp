/*
 * Checks three things about the simulated loopback station: which cables a run starts with, how an
 * operator's answers to prompts change them, and that the fault table agrees with its lookups. The
 * first two are table-driven and compare the text from Describe() with a literal, so the wording
 * and order of that text are part of the contract. A run row goes straight to CablingForRun, while
 * an operator row builds a station on plain mixer and relay values, feeds it a command and then
 * answers prompts. The fault test walks the table and looks up each name and fault in both
 * directions.
 */
#include "simulator/station/StationCabling.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "simulator/station/StationFaults.h"
#include "simulator/station/StationOperator.h"
#include "tests/simulator/station/StationDoubles.h"

namespace {

// One run and the station it needs: the test's name, the parameters set on the run, and the exact
// text Describe() must give. Parameters left out of a row stand for a command without them, so
// such rows pin the defaults.
struct CablingCase {
    const char* test;
    std::map<std::string, std::string> parameters;
    const char* cabling;
};

// GoogleTest finds this through the argument's namespace and prints it when a row fails. The map
// iterates in key order, so the text does not depend on how the row was written.
void PrintTo(const CablingCase& row, std::ostream* out) {
    *out << row.test;
    for (const auto& [name, value] : row.parameters) *out << " " << name << "=" << value;
}

// Rows for the same test differ by a parameter, to show what that parameter decides.
// harmonicDistortionTest with RecSrc=SelectCD cables line-out to cd, but RecSrc=SelectAux with
// FBTRelay=SelectBoth attaches the fixture and feeds aux from its return. Defaults differ by test
// too: internalLoopbackToLineTest records from mic until loopbackToMic=0 moves it to line.
const CablingCase cablingCases[] = {
    {"frequencyResponseTest", {}, "line-out -> mic"},
    {"frequencyResponseTest", {{"RecSrc", "SelectLine"}}, "line-out -> line"},
    {"frequencyResponseTest", {{"FBTRelay", "SelectSpeaker"}}, "fixture attached, fixture return -> mic"},
    {"harmonicDistortionTest",
     {{"RecSrc", "SelectAux"}, {"FBTRelay", "SelectBoth"}},
     "fixture attached, fixture return -> aux"},
    {"harmonicDistortionTest", {{"RecSrc", "SelectCD"}}, "line-out -> cd"},
    {"volumeLoopbackToMicTest", {{"masterVolume", "1"}}, "line-out -> mic"},
    {"internalLoopbackToLineTest", {}, "line-out -> mic"},
    {"internalLoopbackToLineTest",
     {{"loopbackToMic", "0"}, {"FBTRelay", "SelectHpLoCombo"}},
     "fixture attached, fixture return -> line"},
    {"micNoiseTest", {{"lineNoise", "1"}}, "microphone -> mic"},
    {"waveRecordTest", {}, "microphone -> mic"},
    {"headphoneMuteLineTest", {}, "line-out -> line, plug in headphone jack"},
    {"headphoneMuteLineTest", {{"fbtAutoMuteHP", "1"}}, "line-out -> line, fixture attached"},
    {"fidelityCrosstalkTest", {}, "line-out -> line (bridged)"},
    {"fidelityCrosstalkTest", {{"FBTRelay", "SelectHpLoCombo"}}, "fixture attached, fixture return -> line (bridged)"},
    {"lineMuteSpeakerTest", {}, "line-out -> line, speaker -> mic"},
    {"lineMuteSpeakerTest", {{"RecSrc", "SelectCD"}}, "line-out -> line, speaker -> cd"},
    {"lineMuteSpeakerTest",
     {{"RecSrc", "SelectAux"}, {"FBTSpeakerSet", "SelectAutoMuteHP"}},
     "line-out -> line, fixture attached, fixture return -> aux"},
    {"wavePlayTest", {}, "nothing cabled"},
};

class RunCabling : public ::testing::TestWithParam<CablingCase> {};

TEST_P(RunCabling, IsWhatTheTestAsksFor) {
    const CablingCase& row = GetParam();
    EXPECT_EQ(CablingForRun(row.test, row.parameters).Describe(), row.cabling);
}

INSTANTIATE_TEST_SUITE_P(Tests, RunCabling, ::testing::ValuesIn(cablingCases));

// The operator answers prompts in order; the cabling afterwards.
struct OperatorCase {
    const char* label;
    const char* command;
    // Prompt texts in the order they are answered; an empty list checks the cabling straight after
    // the command.
    std::vector<std::string> answered;
    const char* cabling;
};

void PrintTo(const OperatorCase& row, std::ostream* out) { *out << row.label; }

// The commands are raw XML because PrepareCommand takes the text the host would send. In the retry
// row the first answer takes the line cable out and the second puts it back, so the end state
// equals the starting one. The last two rows start from a fresh station and must stay at "nothing
// cabled".
const OperatorCase operatorCases[] = {
    {"the headphone plug comes out",
     R"(<runTest device="Sound card 1" test="headphoneMuteLineTest" loop="1"/>)",
     {"Remove TED from headphone"},
     "line-out -> line"},
    {"the loopback cable comes out",
     R"(<runTest test="lineMuteSpeakerTest" RecSrc="SelectCD"/>)",
     {"Please COMPLETELY remove loopback cable from both Line In and Line Out jacks"},
     "speaker -> cd"},
    {"the fixture is taken away",
     R"(<runTest test="harmonicDistortionTest" FBTRelay="SelectBoth" retries="2"/>)",
     {"Disconnect the TED from the unit"},
     "nothing cabled"},
    {"a retry cables the station again",
     R"(<runTest test="lineMuteSpeakerTest"/>)",
     {"Please COMPLETELY remove loopback cable from both Line In and Line Out jacks",
      "Please connect the internal speaker cable to aux-in or CD-in, and connect an external loopback cable from "
      "line-out to line-in."},
     "line-out -> line, speaker -> mic"},
    {"connecting the equipment again",
     R"(<runTest test="headphoneMuteLineTest"/>)",
     {"Remove TED from headphone", "Connect the equipment appropriately"},
     "line-out -> line, plug in headphone jack"},
    {"other prompts change nothing",
     R"(<runTest test="frequencyResponseTest"/>)",
     {"Did you hear the recording?", "Prepare to listen to the playback"},
     "line-out -> mic"},
    {"a command that is no run leaves the cabling", R"(<catalog/>)", {}, "nothing cabled"},
    {"a malformed command leaves the cabling", R"(<runTest test=)", {}, "nothing cabled"},
};

class OperatorAnswers : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorAnswers, ChangeTheStation) {
    const OperatorCase& row = GetParam();
    MixerValues mixer;
    RelayValue relay;
    // The mixer and relay are declared before the station, and the station before the operator, so
    // each is destroyed only after the objects built on it.
    LoopbackStation station(mixer, relay, 1);
    StationOperator person(station);
    person.PrepareCommand(row.command);
    for (const std::string& message : row.answered) person.Answered(message);
    EXPECT_EQ(station.Cabling().Describe(), row.cabling);
}

INSTANTIATE_TEST_SUITE_P(Prompts, OperatorAnswers, ::testing::ValuesIn(operatorCases));

TEST(StationFaults, TenNamesEachWithADescriptionAndNoOther) {
    const std::set<std::string> expected = {"no-loopback", "dead-left",      "dead-right",        "dead-mic",
                                            "distortion",  "treble-loss",    "headphone-no-mute", "line-no-mute",
                                            "leak",        "volume-reversed"};
    // A set ignores table order and folds repeated names into one. A name used for two different
    // faults still fails, because the lookup by name can return just one of them.
    std::set<std::string> names;
    for (const StationFaultInfo& info : StationFaultTable()) {
        names.insert(info.name);
        EXPECT_GT(std::string(info.description).size(), 10u) << info.name;
        EXPECT_EQ(std::string(info.description).find('\n'), std::string::npos) << info.name;
        // An assertion rather than an expectation, since the next line dereferences the optional.
        ASSERT_TRUE(StationFaultNamed(info.name).has_value()) << info.name;
        EXPECT_EQ(*StationFaultNamed(info.name), info.fault);
        EXPECT_STREQ(StationFaultName(info.fault), info.name);
    }
    EXPECT_EQ(names, expected);
    // Shares its beginning with "dead-left" and "dead-right", so a lookup by prefix would be
    // caught here.
    EXPECT_FALSE(StationFaultNamed("dead-center").has_value());
    EXPECT_FALSE(StationFaultNamed("").has_value());
}

}  // namespace
