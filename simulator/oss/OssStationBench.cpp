/*
 * Joins the station, its operator, the capture source and the fake dsp, and passes the host's
 * events on to them. A run command first cables the station, then starts a new run in the source,
 * so later recordings wait for a player started after that point. Cablings and finished recordings
 * go to one journal, which LogLines returns.
 */
#include "simulator/oss/OssStationBench.h"

#include "common/StringUtils.h"

OssStationBench::OssStationBench(BenchTestbed& bed, const FakeMixer& mixer, const SimulatedPorts& ports,
                                 const FakePlayer& player, unsigned int seed)
    : state(mixer, ports),
      station(state, state, seed),
      person(station),
      source(station, player, [this](const std::string& line) { journal.Note(line); }),
      dsp(bed) {
    dsp.SetSource(&source);
}

OssStationBench::~OssStationBench() { dsp.SetSource(nullptr); }

void OssStationBench::HearPlayerStartGap(bool heard) {
    source.HearPlayerStartGap(heard);
    journal.Note(strprintf("player start-up gap %s: %.1f ms", heard ? "heard" : "not heard",
                           1000 * StationDspSource::playerStartGapSeconds));
}

void OssStationBench::BeforeCommand(const std::string& commandXml) {
    const std::string test = person.PrepareCommand(commandXml);
    // Without a test name the source's player count and the journal stay as they are.
    if (test.empty()) return;
    source.NewRun(PlaysWhileRecording(test));
    journal.Note("cabled for " + test + ": " + station.Cabling().Describe());
}

void OssStationBench::PromptAnswered(const std::string& message) {
    if (person.Answered(message))
        journal.Note("operator answered \"" + message + "\": " + station.Cabling().Describe());
}

std::vector<FinishedRecording> OssStationBench::Recordings() const {
    // A recording joins the source's list only when it ends, so a copy taken before the close
    // could lack the last one.
    dsp.WaitUntilClosed(closeBound);
    return source.Recordings();
}

void OssStationBench::Forget() {
    journal.Forget();
    source.ForgetRecordings();
    dsp.ForgetRequests();
}

std::vector<std::string> OssStationBench::LogLines() const {
    dsp.WaitUntilClosed(closeBound);
    return journal.Lines(station.Faults());
}
