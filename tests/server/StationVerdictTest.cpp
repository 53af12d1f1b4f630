// Every loopback test and the wave record test of the built component, run by rodadev-host on
// the sound-server station in real time, healthy and with each of the station's faults: the
// verdict each gives is the table below (docs/stations.md, "Verdicts, test × fault", says why
// for each).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "simulator/machine/BenchPaths.h"
#include "tests/harness/server/SoundServerStation.h"
#include "tests/server/StationHostRun.h"

namespace {

// "passed", or the error a failed run ends with.
using Verdict = const char*;
constexpr Verdict pass = "passed";
// Not run: the row's other faults show that already, and each run takes seconds of real time.
constexpr Verdict notRun = nullptr;

const ServerFault faults[] = {ServerFault::None,      ServerFault::DeadLeft,   ServerFault::DeadRight,
                              ServerFault::MutedLoop, ServerFault::TrebleLoss, ServerFault::Distortion,
                              ServerFault::Hum};

struct TestRow {
    const char* name;
    std::vector<std::string> run;
    // One verdict per fault, in the order of `faults`.
    Verdict verdicts[std::size(faults)];
};

constexpr Verdict noSignal = "Insufficient signal power";
constexpr Verdict noMicrophone = "Insufficient signal power on microphone";
constexpr Verdict high = "High db value";
constexpr Verdict low = "Low db value";

// clang-format off
const TestRow tests[] = {
    //                                                               healthy dead-left dead-right muted-loop treble-loss distortion hum
    {"frequencyResponseMono", {"frequencyResponseTest"},                {pass,  pass,     pass,     noSignal,  noSignal,  pass,      pass}},
    {"frequencyResponseStereo", {"frequencyResponseTest", "TestRecordingFormat=SelectStereo"},
                                                                        {pass,  noSignal, noSignal, noSignal,  noSignal,  pass,      pass}},
    {"harmonicDistortion", {"harmonicDistortionTest"},                  {pass,  pass,     pass,     noSignal,  pass,      noSignal,  pass}},
    // The server's volumes are cubic: the input's first step (25 %, -36 dB) under the Master's
    // half (-18 dB) puts the tone under one 8-bit step.
    {"volumeLoopbackToMic", {"volumeLoopbackToMicTest"},                {noSignal, noSignal, noSignal, noSignal, noSignal, noSignal, noSignal}},
    // Stepped by the Master instead, the tone climbs 59, 78, 88 dB: the limit is taken down
    // from 60, which the first step misses by one dB.
    {"volumeLoopbackToMicByMaster", {"volumeLoopbackToMicTest", "masterVolume=1", "minPowerdB=50"},
                                                                        {pass,  pass,     pass,     noSignal,  pass,      pass,      pass}},
    {"internalLoopbackToLine", {"internalLoopbackToLineTest"},          {pass,  pass,     pass,     noMicrophone, pass,   pass,      pass}},
    {"micNoise", {"micNoiseTest"},                                      {pass,  pass,     pass,     noSignal,  pass,      pass,      pass}},
    // The operator's answer is the verdict; the loop only shows that recording and playback work,
    // healthy or muted alike (10 s a run, so the other faults, which pass as well, are left out).
    {"waveRecord", {"waveRecordTest", "--answer", "1", "--answer", "1", "--answer", "1"},
                                                                        {pass,  notRun,   notRun,   pass,      notRun,    notRun,    notRun}},
    // No jack mutes anything on a digital loop: the tone is there while the test expects silence.
    // The default limit (60) sits within a dB of the loop's level at the test's volumes.
    {"headphoneMuteLine", {"headphoneMuteLineTest", "minPowerdB=50", "--answer", "1"},
                                                                        {high,  high,     high,     low,       high,      high,      high}},
    // The test wants the tone on the channel opposite the one played: a bridged cable.
    {"fidelityCrosstalk", {"fidelityCrosstalkTest"},                    {noSignal, noSignal, noSignal, noSignal, noSignal, noSignal, noSignal}},
    {"lineMuteSpeaker", {"lineMuteSpeakerTest", "minPowerdB=50", "--answer", "1"},
                                                                        {high,  high,     high,     low,       high,      high,      high}},
};
// clang-format on

// The table is PipeWire's; another stack runs the rows and faults that show what it adds, with
// the same verdict but where its behaviour differs (docs/stations.md says why for each).
struct Difference {
    const char* test;
    ServerFault fault;
    Verdict verdict;
};

// A row of the table another stack runs, on some of its faults.
struct StackRow {
    const char* test;
    std::vector<ServerFault> faults;
};

struct StackTable {
    const char* name;
    ServerStack stack;
    int period;
    // The rows it runs; empty: every row on every fault.
    std::vector<StackRow> rows;
    std::vector<Difference> differences;
};

constexpr ServerFault healthy = ServerFault::None;
const std::vector<ServerFault> allFaults(std::begin(faults), std::end(faults));

const StackTable stackTables[] = {
    {"PipeWire", ServerStack::PipeWire, 1024, {}, {}},
    // Every row on every fault but the cells within a dB of their limit here (PulseAudio's loop
    // is 3 dB under PipeWire's, docs/stations.md: the noise test and the two mute tests with a
    // dead channel) and the Master's steps through a LADSPA sink, which read nothing here.
    {"PulseAudio",
     ServerStack::PulseAudio,
     1024,
     {{"frequencyResponseMono", allFaults},
      {"frequencyResponseStereo", allFaults},
      {"harmonicDistortion", allFaults},
      {"volumeLoopbackToMic", allFaults},
      {"volumeLoopbackToMicByMaster",
       {healthy, ServerFault::DeadLeft, ServerFault::DeadRight, ServerFault::MutedLoop, ServerFault::Hum}},
      {"internalLoopbackToLine", allFaults},
      {"micNoise",
       {healthy, ServerFault::MutedLoop, ServerFault::TrebleLoss, ServerFault::Distortion, ServerFault::Hum}},
      {"waveRecord", allFaults},
      {"headphoneMuteLine",
       {healthy, ServerFault::MutedLoop, ServerFault::TrebleLoss, ServerFault::Distortion, ServerFault::Hum}},
      {"fidelityCrosstalk", allFaults},
      {"lineMuteSpeaker",
       {healthy, ServerFault::MutedLoop, ServerFault::TrebleLoss, ServerFault::Distortion, ServerFault::Hum}}},
     // A mono recording of one live channel is 6 dB under the stereo level on both servers; on
     // PulseAudio's 3 dB lower loop the first step of the Master then reads 41 to 43 dB, under 50.
     {{"volumeLoopbackToMicByMaster", ServerFault::DeadLeft, noSignal},
      {"volumeLoopbackToMicByMaster", ServerFault::DeadRight, noSignal}}},
    // JACK has no mixer: the levels a test sets move nothing, so everything plays and records
    // at full scale. Every row healthy at 1024 frames, with the wiring's and the chain's faults
    // on the rows they fail; at 2048 frames the rows of one recording and of many.
    {"Jack1024",
     ServerStack::Jack,
     1024,
     {{"frequencyResponseMono", {healthy, ServerFault::TrebleLoss}},
      {"frequencyResponseStereo", {healthy, ServerFault::DeadLeft, ServerFault::DeadRight}},
      {"harmonicDistortion", {healthy, ServerFault::Distortion}},
      {"volumeLoopbackToMic", {healthy}},
      {"volumeLoopbackToMicByMaster", {healthy}},
      {"internalLoopbackToLine", {healthy, ServerFault::MutedLoop}},
      {"micNoise", {healthy, ServerFault::MutedLoop, ServerFault::Hum}},
      {"waveRecord", {healthy}},
      {"headphoneMuteLine", {healthy}},
      {"fidelityCrosstalk", {healthy}},
      {"lineMuteSpeaker", {healthy}}},
     // Each step of the input's volume moves nothing: the tone is 110.96 dB at every step, the
     // loop's unity level, where PipeWire's first step puts it under one 8-bit step.
     {{"volumeLoopbackToMic", healthy, pass},
      // Nothing silences or lowers the channel the test listens on: the tone is on both at full
      // level (116.97 dB each), where on PipeWire's loop that channel stays under the minimum.
      {"fidelityCrosstalk", healthy, pass}}},
    {"Jack2048",
     ServerStack::Jack,
     2048,
     {{"frequencyResponseMono", {healthy}},
      {"harmonicDistortion", {healthy}},
      {"micNoise", {healthy, ServerFault::MutedLoop}}},
     {}},
};

struct VerdictCase {
    const StackTable* stack;
    const TestRow* test;
    ServerFault fault;
    Verdict verdict;
};

Verdict TableVerdict(const StackTable& stack, const TestRow& test, std::size_t fault) {
    for (const Difference& difference : stack.differences)
        if (std::string(difference.test) == test.name && difference.fault == faults[fault]) return difference.verdict;
    return test.verdicts[fault];
}

bool Runs(const StackTable& stack, const TestRow& test, ServerFault fault) {
    if (stack.rows.empty()) return true;
    for (const StackRow& row : stack.rows)
        if (std::string(row.test) == test.name)
            return std::find(row.faults.begin(), row.faults.end(), fault) != row.faults.end();
    return false;
}

std::vector<VerdictCase> VerdictCases() {
    std::vector<VerdictCase> cases;
    for (const StackTable& stack : stackTables)
        for (const TestRow& test : tests)
            for (std::size_t f = 0; f < std::size(faults); ++f) {
                const Verdict verdict = TableVerdict(stack, test, f);
                if (verdict == notRun || !Runs(stack, test, faults[f])) continue;
                cases.push_back({&stack, &test, faults[f], verdict});
            }
    return cases;
}

void PrintTo(const VerdictCase& row, std::ostream* out) {
    *out << row.test->name << " on " << row.stack->name << ", " << ServerFaultName(row.fault) << ": " << row.verdict;
}

std::string CaseName(const ::testing::TestParamInfo<VerdictCase>& info) {
    std::string name = std::string(info.param.stack->name) + "_" + info.param.test->name + "_";
    for (const char* c = ServerFaultName(info.param.fault); *c; ++c) name += *c == '-' ? '_' : *c;
    return name;
}

class StationVerdict : public ::testing::TestWithParam<VerdictCase> {};

}  // namespace

TEST_P(StationVerdict, IsTheTablesVerdict) {
    const VerdictCase& row = GetParam();
    SoundServerStation::Options options;
    options.fault = row.fault;
    options.stack = row.stack->stack;
    options.period = row.stack->period;
    SoundServerStation station(options);
    std::vector<std::string> arguments = {"run", "Audio0"};
    arguments.insert(arguments.end(), row.test->run.begin(), row.test->run.end());
    arguments.insert(arguments.end(), {"--retries", "0"});
    const StationRun run = RunHostOnStation(station, arguments);
    ::testing::Test::RecordProperty("wall_ms", static_cast<int>(run.wall.count()));
    ASSERT_FALSE(run.host.timedOut) << run.host.out << run.host.err;
    const std::string expected = row.verdict;
    if (expected == pass) {
        EXPECT_EQ(run.state, "passed") << run.host.out << run.host.err;
        EXPECT_EQ(run.host.status, 0);
    } else {
        EXPECT_EQ(run.state, "failed") << run.host.out << run.host.err;
        EXPECT_EQ(run.error, expected) << run.host.out;
        EXPECT_EQ(run.host.status, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StationVerdict, ::testing::ValuesIn(VerdictCases()), CaseName);

namespace {

// The columns a verdict table has: the healthy station, then every fault the script lists but
// no-server, which leaves nothing to judge (StationWithoutServer runs it).
std::vector<std::string> StationColumns() {
    std::vector<std::string> columns = {ServerFaultName(ServerFault::None)};
    for (const std::string& fault : SoundServerStation::Faults())
        if (fault != ServerFaultName(ServerFault::NoServer)) columns.push_back(fault);
    return columns;
}

// Where a person reads the table, under this heading.
const char guide[] = "docs/stations.md";
const char guideHeading[] = "### Verdicts, test \xc3\x97 fault";

// The header cells of the first table under `heading` in `document` but its first ("test");
// empty when the document has no such table.
std::vector<std::string> DocumentedColumns(const std::string& document, const std::string& heading) {
    std::ifstream file(SourceDirectory() + "/" + document);
    std::string line;
    while (std::getline(file, line) && line != heading) {}
    while (std::getline(file, line) && line.rfind("|", 0) != 0) {}
    if (!file) return {};
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
        const std::string::size_type first = cell.find_first_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
    if (!cells.empty()) cells.erase(cells.begin());
    return cells;
}

}  // namespace

TEST(StationVerdictTable, HasAColumnForEveryFaultOfTheStation) {
    std::vector<std::string> columns;
    for (ServerFault fault : faults) columns.push_back(ServerFaultName(fault));
    EXPECT_EQ(columns, StationColumns());
}

// The guide shows the same table to a person: its columns are the station's too.
TEST(StationVerdictTable, IsTheTableTheGuideShows) {
    EXPECT_EQ(DocumentedColumns(guide, guideHeading), StationColumns())
        << "the table under \"" << guideHeading << "\" in " << guide;
}
