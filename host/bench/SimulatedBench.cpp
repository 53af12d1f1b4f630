/*
 * Sets up a simulated station with either an OSS or an ALSA card, and reports what its parts
 * recorded as log lines. The constructor runs one of the two set-ups, so either `station` or
 * `alsaStation` exists afterwards, and the other methods choose their path by testing which
 * pointers are set. BeforeCommand and PromptAnswered pass a run's events on to that station.
 * LogLines gathers the records of all parts, and WriteLog puts them in a file.
 */
#include "host/bench/SimulatedBench.h"

#include <cstdlib>
#include <sstream>

#include "audio/hardware/Ted1998Identification.h"
#include "common/StringUtils.h"
#include "host/report/ReportText.h"
#include "tests/bench/machine/SimulatedAudioPc.h"

namespace {

// 50 percent on both sides, in the mixer's level word (left in the low byte).
constexpr int restingLevel = 0x3232;

// One argument as a shell would need it, so that a line shows blanks inside arguments.
std::string ShellWord(const std::string& argument) {
    // An empty argument is quoted too, since it would otherwise vanish from the line.
    if (!argument.empty() && argument.find_first_of(" \t'\"\\$") == std::string::npos) return argument;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the argument closes them, adds an
    // escaped quote and opens them again: it's becomes 'it'\''s'.
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

SimulatedBench::SimulatedBench(const std::string& driverName, const std::vector<std::string>& faults, Card card,
                               const std::string& pluginDirectory)
    : console(bed), sequencer(bed), pci(simulatedaudiopc::Functions()) {
    // Names that StationFaultNamed does not know are skipped without an error here.
    StationFaults chosen;
    for (const std::string& name : faults)
        if (std::optional<StationFault> fault = StationFaultNamed(name)) chosen.insert(*fault);
    if (card == Card::Alsa)
        SetUpAlsa(driverName, chosen, pluginDirectory);
    else
        SetUpOss(driverName, chosen);
    // Nothing may reach the machine's own input devices behind the simulated console.
    bed.AddEmptyDirectory("/dev/input");
}

void SimulatedBench::SetUpOss(const std::string& driverName, const StationFaults& faults) {
    // The mixer comes first because the station's constructor is given a reference to it.
    mixer = std::make_unique<FakeMixer>(bed);
    station = std::make_unique<OssStationBench>(bed, *mixer, ports, player);
    station->SetFaults(faults);
    mixer->SetDriverName(driverName);
    // A card comes up with its levels somewhere in the middle, not silent.
    for (int channel = 0; channel < FakeMixer::channelCount; ++channel) mixer->SetLevel(channel, restingLevel);
}

// The rates the simulated ALSA card runs at, for a test of a card that lacks some:
// RODADEV_BENCH_ALSA_RATES="48000" or "44100,48000"; empty or unset: the bench's own.
std::vector<unsigned int> SimulatedBench::RatesFromEnvironment() {
    std::vector<unsigned int> rates;
    const char* named = std::getenv("RODADEV_BENCH_ALSA_RATES");
    // Each round reads a number and drops one character after it, the comma. "44100,48000" gives
    // both rates, and reaching the end of the text stops the loop. A word that is no number fails
    // the stream, so the rates read before it are kept and those after it ignored. An unset
    // variable is read as empty text, because a stream cannot be built from a null pointer.
    for (std::stringstream list(named ? named : ""); list.good();) {
        // Starts at 0 in each round, so a failed read adds nothing to the list.
        unsigned long rate = 0;
        list >> rate;
        if (rate > 0) rates.push_back(static_cast<unsigned int>(rate));
        list.ignore(1, ',');
    }
    return rates;
}

void SimulatedBench::SetUpAlsa(const std::string& mixerName, const StationFaults& faults,
                               const std::string& pluginDirectory) {
    alsaConfiguration = std::make_unique<AlsaBenchConfiguration>(pluginDirectory);
    alsaPcm = std::make_unique<AlsaBenchPcm>();
    std::vector<unsigned int> rates = RatesFromEnvironment();
    // An empty list means no choice was made, and the PCM keeps its own rates.
    if (!rates.empty()) alsaPcm->SetRates(rates);
    FakeAlsaCard card = FakeAlsaCard::Typical(FakeCaptureLayout::PerInputSwitches);
    // The name has to be set before the control below is made from this description.
    card.mixerName = mixerName;
    alsaCard = std::make_unique<FakeAlsaControl>(bed, card);
    // Built after the card and the PCM, as its constructor is given references to both.
    alsaStation = std::make_unique<AlsaStationBench>(*alsaCard, ports, *alsaPcm);
    alsaStation->SetFaults(faults);
}

void SimulatedBench::HearPlayerStartGap() {
    // Has an effect with the OSS card only; with the ALSA card `station` is not set and the call
    // does nothing.
    if (station) station->HearPlayerStartGap(true);
}

void SimulatedBench::BeforeCommand(const std::string& commandXml) {
    // At most one of the two pointers is set, so a command is passed on once.
    if (station) station->BeforeCommand(commandXml);
    if (alsaStation) alsaStation->BeforeCommand(commandXml);
}

void SimulatedBench::PromptAnswered(const std::string& message) {
    if (station) station->PromptAnswered(message);
    if (alsaStation) alsaStation->PromptAnswered(message);
}

// Lines are grouped by part in a fixed order, not by time, so the order of lines from two
// different parts does not tell which event came first.
std::vector<std::string> SimulatedBench::LogLines() const {
    std::vector<std::string> lines = MixerLines();
    for (unsigned long count : console.ToneCounts()) lines.push_back(strprintf("speaker count=%lu", count));
    for (const std::string& line : PortLines()) lines.push_back(line);
    // Logs how many bytes arrived, not the bytes themselves.
    lines.push_back(strprintf("sequencer bytes=%zu", sequencer.Received(0, std::chrono::milliseconds(0)).size()));
    for (const std::string& line : PlayerLines()) lines.push_back(line);
    for (const std::string& line : StationLines()) lines.push_back(line);
    return lines;
}

std::vector<std::string> SimulatedBench::MixerLines() const {
    std::vector<std::string> lines;
    // The mixer exists with the OSS card, the control and the PCM with the ALSA card, so lines of
    // just one kind appear. The mask of recording sources is read when the log is made and shows
    // the state at that moment, whereas the writes before it are a history.
    if (mixer) {
        for (const std::string& write : mixer->Writes()) lines.push_back("mixer " + write);
        lines.push_back(strprintf("mixer recording-sources mask=0x%x", mixer->RecordingSources()));
    }
    if (alsaCard)
        for (const std::string& write : alsaCard->Writes()) lines.push_back("alsa control " + write);
    if (alsaPcm)
        for (const std::string& stream : alsaPcm->Log()) lines.push_back("alsa pcm " + stream);
    return lines;
}

std::vector<std::string> SimulatedBench::StationLines() const {
    if (station) return station->LogLines();
    if (alsaStation) return alsaStation->LogLines();
    return {};
}

std::vector<std::string> SimulatedBench::PortLines() const {
    std::vector<std::string> lines;
    for (const std::string& access : ports.Accesses()) lines.push_back("fixture " + access);
    // The accesses are a history, but these two registers are read as they stand now, and are
    // listed even when nothing accessed them.
    for (unsigned int number : {ted1998::registerA, ted1998::registerB})
        lines.push_back(strprintf("fixture register 0x%x=0x%02x", number, ports.Register(number)));
    return lines;
}

std::vector<std::string> SimulatedBench::PlayerLines() const {
    std::vector<std::string> lines;
    // One line for each run: the arguments -q and "my file.wav" give: player play -q 'my
    // file.wav'.
    for (const std::vector<std::string>& run : player.Runs()) {
        std::string line = "player play";
        for (const std::string& argument : run) line += " " + ShellWord(argument);
        lines.push_back(line);
    }
    return lines;
}

void SimulatedBench::WriteLog(const std::string& path) const {
    std::string text;
    // The last line gets its newline as well, and a log without lines would give an empty text.
    for (const std::string& line : LogLines()) text += line + "\n";
    WriteReportFile(path, text);
}
