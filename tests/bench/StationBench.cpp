/*
 * Connects the simulated person, who recables the station for commands and prompts, with the
 * source that serves the bench's DSP while this object lives. Cabling changes and the source's own
 * messages end up in one list of notes.
 */
#include "tests/bench/StationBench.h"

StationBench::StationBench(BenchTestbed& bed, const FakeMixer& mixer, const SimulatedPorts& ports,
                           const FakePlayer& player, unsigned int seed)
    : state(mixer, ports), station(state, state, seed), person(station), source(station, player, [this](const std::string& line) { Note(line); }),
      dsp(bed) {
    dsp.SetSource(&source);
}

StationBench::~StationBench() { dsp.SetSource(nullptr); }

void StationBench::BeforeCommand(const std::string& commandXml) {
    const std::string test = person.PrepareCommand(commandXml);
    // Without a test name the source's current run goes on and nothing is noted.
    if (test.empty()) return;
    source.NewRun(PlaysWhileRecording(test));
    Note("cabled for " + test + ": " + station.Cabling().Describe());
}

void StationBench::PromptAnswered(const std::string& message) {
    const StationCabling before = station.Cabling();
    person.Answered(message);
    const StationCabling after = station.Cabling();
    // An answer that leaves the cabling as it was makes no note.
    if (after != before) Note("operator answered \"" + message + "\": " + after.Describe());
}

void StationBench::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    notes.push_back(line);
}

std::vector<StationDspSource::Facts> StationBench::Recordings() const {
    dsp.WaitUntilClosed(closeBound);
    return source.Recordings();
}

std::vector<std::string> StationBench::LogLines() const {
    // The wait comes before the lock, because the source's calls to Note need the same mutex and
    // would be held up until the wait ended.
    dsp.WaitUntilClosed(closeBound);
    std::vector<std::string> lines;
    std::string faults;
    for (StationFault fault : station.Faults()) faults += std::string(faults.empty() ? "" : " ") + StationFaultName(fault);
    lines.push_back("station faults: " + (faults.empty() ? std::string("none") : faults));
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& line : notes) lines.push_back("station " + line);
    return lines;
}
