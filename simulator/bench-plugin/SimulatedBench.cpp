/*
 * Owns the fake devices of one simulated machine, passes the host's events on to them and turns
 * what they saw into a text log. The constructor puts every device on one shared test bed or
 * beside it, then has the sound card make the station that plays the operator's part. Commands and
 * answered prompts go to that station. The log is not gathered here as it happens: LogLines asks
 * each device for its own record when called, and WriteLog saves the result.
 */
#include "simulator/bench-plugin/SimulatedBench.h"

#include <cstdlib>
#include <sstream>

#include "audio/hardware/Ted1998Identification.h"
#include "common/StringUtils.h"
#include "host/report/ReportFile.h"
#include "simulator/machine/ShellWord.h"
#include "simulator/machine/SimulatedAudioPc.h"

namespace {

// An argument quoted only where a reader could not tell where it ends (blanks, quotes), so
// that the usual arguments of a line read bare.
std::string ShownArgument(const std::string& argument) {
    // An empty argument is quoted too; bare, it would leave nothing but a blank in the line.
    if (!argument.empty() && argument.find_first_of(" \t'\"\\$") == std::string::npos) return argument;
    return ShellWord(argument);
}

}  // namespace

// Members are built in the order the class declares them, not the order listed here. The bed must
// come first, since the console, sequencer and card take it, and the ports and player must stand
// before the station, which the card makes from them. Destruction runs the other way, so the bed
// goes last.
SimulatedBench::SimulatedBench(const std::optional<std::string>& driverName, const std::vector<std::string>& faults,
                               SoundPath path, const std::string& pluginDirectory, const std::string& layoutFile)
    : console(bed),
      sequencer(bed),
      pci(simulatedaudiopc::Functions()),
      card(path, bed, CardOptions(driverName, pluginDirectory, layoutFile)),
      station(card.MakeStation(ports, player)) {
    StationFaults chosen;
    for (const std::string& name : faults)
        if (std::optional<StationFault> fault = StationFaultNamed(name)) chosen.insert(*fault);
    station->SetFaults(chosen);
    // Nothing may reach the machine's own input devices behind the simulated console.
    bed.AddEmptyDirectory("/dev/input");
}

// Static because it runs in the constructor's initializer list, while the card it describes does
// not exist yet.
SimulatedSoundCard::Options SimulatedBench::CardOptions(const std::optional<std::string>& driverName,
                                                        const std::string& pluginDirectory,
                                                        const std::string& layoutFile) {
    SimulatedSoundCard::Options options;
    options.name = driverName;
    if (!layoutFile.empty()) options.alsaMachine = AlsaMachineLayout::OfAmixerLayout(layoutFile);
    options.rates = RatesFromEnvironment();
    options.pluginDirectory = pluginDirectory;
    return options;
}

// The rates the simulated ALSA card runs at, for a test of a card that lacks some:
// RODADEV_BENCH_ALSA_RATES="48000" or "44100,48000"; empty or unset: the bench's own.
std::vector<unsigned int> SimulatedBench::RatesFromEnvironment() {
    std::vector<unsigned int> rates;
    const char* named = std::getenv("RODADEV_BENCH_ALSA_RATES");
    // With "44100,48000" the first pass reads 44100 and drops the comma; the second reads 48000,
    // reaches the end and stops the loop. Text that is no number leaves the rate at 0 and ends the
    // list, keeping the rates read before it.
    for (std::stringstream list(named ? named : ""); list.good();) {
        unsigned long rate = 0;
        list >> rate;
        if (rate > 0) rates.push_back(static_cast<unsigned int>(rate));
        list.ignore(1, ',');
    }
    return rates;
}

void SimulatedBench::HearPlayerStartGap() { station->HearPlayerStartGap(true); }

void SimulatedBench::BeforeCommand(const std::string& commandXml) {
    // Forgetting comes before the station hears the command, so that what it notes for this
    // command stays in the log.
    if (!keepsLog) Forget();
    station->BeforeCommand(commandXml);
}

void SimulatedBench::Forget() {
    card.ForgetLog();
    console.ForgetToneCounts();
    ports.ClearAccesses();
    sequencer.Forget();
    station->Forget();
}

void SimulatedBench::PromptAnswered(const std::string& message) { station->PromptAnswered(message); }

// Lines are grouped by device, not by time: their order says nothing about which device was used
// first.
std::vector<std::string> SimulatedBench::LogLines() const {
    std::vector<std::string> lines = card.LogLines();
    for (unsigned long count : console.ToneCounts()) lines.push_back(strprintf("speaker count=%lu", count));
    for (const std::string& line : PortLines()) lines.push_back(line);
    lines.push_back(strprintf("sequencer bytes=%zu", sequencer.Settled().size()));
    for (const std::string& line : PlayerLines()) lines.push_back(line);
    for (const std::string& line : station->LogLines()) lines.push_back(line);
    return lines;
}

std::vector<std::string> SimulatedBench::PortLines() const {
    std::vector<std::string> lines;
    for (const std::string& access : ports.Accesses()) lines.push_back("fixture " + access);
    // Both registers are listed even when no port was accessed.
    for (unsigned int number : {ted1998::registerA, ted1998::registerB})
        lines.push_back(strprintf("fixture register 0x%x=0x%02x", number, ports.Register(number)));
    return lines;
}

std::vector<std::string> SimulatedBench::PlayerLines() const {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& run : player.Runs()) {
        std::string line = "player play";
        for (const std::string& argument : run) line += " " + ShownArgument(argument);
        lines.push_back(line);
    }
    return lines;
}

void SimulatedBench::WriteLog(const std::string& path) const {
    std::string text;
    for (const std::string& line : LogLines()) text += line + "\n";
    WriteReportFile(path, text);
}
