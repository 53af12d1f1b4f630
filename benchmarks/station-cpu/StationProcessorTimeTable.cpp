// Prints, as a Markdown table, the host's processor time (user + system, from wait4) per second
// of the sound each loopback test records, on each stack of the sound-server station, and
// aplay's and arecord's on the same loop: the medians over the repetitions.
//
//   rodadev_station_cpu [--stacks pipewire,pulseaudio,jack] [--repetitions N] [--peer-seconds S]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/server/SoundServerStation.h"
#include "tests/harness/server/StationProcessorTime.h"

namespace {

// Holds the defaults for whatever the command line leaves out; a given stack list replaces the
// whole default list.
struct Options {
    std::vector<ServerStack> stacks = {ServerStack::PipeWire, ServerStack::PulseAudio, ServerStack::Jack};
    int repetitions = 3;
    double peerSeconds = 4;
};

const char* StackTitle(ServerStack stack) {
    switch (stack) {
        case ServerStack::PipeWire: return "PipeWire";
        case ServerStack::PulseAudio: return "PulseAudio";
        case ServerStack::Jack: return "JACK";
    }
    return "?";
}

// Clears the defaults first, so the result holds just the named stacks, in the order given, which
// is also the order of the table's columns. One unknown word refuses the whole list, and so does a
// list without words. A repeated name is kept: "jack,jack" measures that stack twice per
// repetition and prints its column twice.
bool ParseStacks(const std::string& list, std::vector<ServerStack>& stacks) {
    stacks.clear();
    std::istringstream words(list);
    for (std::string word; std::getline(words, word, ',');) {
        bool known = false;
        for (ServerStack stack : {ServerStack::PipeWire, ServerStack::PulseAudio, ServerStack::Jack})
            if (word == ServerStackName(stack)) {
                stacks.push_back(stack);
                known = true;
            }
        if (!known) return false;
    }
    return !stacks.empty();
}

// Takes the arguments in pairs of option and value, so a trailing option without a value is
// refused, as is an unknown one. On false, options may already be partly changed.
bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (option == "--stacks") {
            if (!ParseStacks(value, options.stacks)) return false;
        } else if (option == "--repetitions") {
            // atoi gives 0 for text that is not a number, so such a value ends up as one
            // repetition.
            options.repetitions = std::max(1, std::atoi(value.c_str()));
        } else if (option == "--peer-seconds") {
            options.peerSeconds = std::max(1.0, std::atof(value.c_str()));
        } else {
            return false;
        }
    }
    return true;
}

// Works on its own copy, so sorting leaves the caller's values in run order. An even count
// averages the two middle values: 3, 1, 10, 2 sorts to 1, 2, 3, 10 and gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One cell's runs: processor seconds per audio second, processor and audio seconds.
struct Cell {
    std::vector<double> perSecond;
    std::vector<double> cpu;
    std::vector<double> audio;
    std::vector<double> wall;
    std::string failure;

    // The failure text appears only when no repetition gave a figure. The three medians are taken
    // separately, so the first need not be the quotient of the other two. One run of 0.04
    // processor seconds over 4 audio seconds reads "0.010 (40 ms / 4.0 s)".
    std::string Text() const {
        if (perSecond.empty()) return failure.empty() ? "n/a" : "failed: " + failure;
        char text[96];
        std::snprintf(text, sizeof text, "%.3f (%.0f ms / %.1f s)", Median(perSecond), 1000 * Median(cpu),
                      Median(audio));
        return text;
    }
};

// Keeps the first line alone, because a line break would split the Markdown table row, and cuts it
// after 60 characters. Without a line break, find gives npos and substr takes the whole text.
std::string Shortened(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.size() > 60 ? line.substr(0, 60) + "..." : line;
}

}  // namespace

// Measures everything before printing: the nested loops fill the cells, and the table is then
// written to standard output in one go, while progress and errors go to standard error.
int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::cerr << "usage: rodadev_station_cpu [--stacks pipewire,pulseaudio,jack] [--repetitions N] "
                     "[--peer-seconds S]\n";
        return 64;
    }
    const std::vector<LoopbackRun>& runs = LoopbackRuns();
    // Keyed by stack number and test name, so repetitions of one test on one stack add to the same
    // cell.
    std::map<std::pair<int, std::string>, Cell> cells;
    std::map<int, Cell> aplay, arecord;
    // Repetitions form the outer loop, so one stack's runs are spread over the session, and each
    // repetition gets a station of its own.
    for (int repetition = 0; repetition < options.repetitions; ++repetition)
        for (ServerStack stack : options.stacks) {
            const int column = static_cast<int>(stack);
            try {
                SoundServerStation::Options stationOptions;
                stationOptions.stack = stack;
                SoundServerStation station(stationOptions);
                for (const LoopbackRun& test : runs) {
                    std::cerr << StackTitle(stack) << " " << test.name << " (" << repetition + 1 << "/"
                              << options.repetitions << ")\n";
                    const ProcessorTimeRun run = MeasureHostOnStation(station, test);
                    Cell& cell = cells[{column, test.name}];
                    // A failed run adds no figure, leaves those of other repetitions in place and
                    // lets the next test go on with the same station.
                    if (run.host.timedOut || run.state.empty() || run.recordings == 0) {
                        cell.failure = run.host.timedOut ? "timed out" : Shortened(run.host.out + run.host.err);
                        continue;
                    }
                    cell.perSecond.push_back(run.PerAudioSecond());
                    cell.cpu.push_back(run.cpuSeconds);
                    cell.audio.push_back(run.audioSeconds);
                    cell.wall.push_back(run.wallSeconds);
                }
                std::cerr << StackTitle(stack) << " aplay and arecord\n";
                const PeerProcessorTime peers = MeasurePeersOnStation(station, options.peerSeconds);
                // The cells are reached by pointer so that the loop fills the map entries
                // themselves; operator[] creates them on first use.
                for (auto [figure, cell] :
                     {std::pair{peers.aplay, &aplay[column]}, {peers.arecord, &arecord[column]}}) {
                    if (figure > 0) {
                        cell->perSecond.push_back(figure);
                        // The figure is per second of audio, so multiplying gives back processor
                        // seconds: 0.01 over 4 seconds is 0.04.
                        cell->cpu.push_back(figure * options.peerSeconds);
                        cell->audio.push_back(options.peerSeconds);
                    } else {
                        cell->failure = Shortened(peers.failure);
                    }
                }
            } catch (const std::exception& error) {
                std::cerr << StackTitle(stack) << ": " << error.what() << "\n";
                // An exception ends this stack's repetition, and the text goes to all of its
                // tests, even those already measured; Text() still prefers their figures.
                for (const LoopbackRun& test : runs) cells[{column, test.name}].failure = Shortened(error.what());
            }
        }

    std::cout << "| test |";
    for (ServerStack stack : options.stacks) std::cout << " " << StackTitle(stack) << " |";
    std::cout << "\n|---|";
    for (std::size_t i = 0; i < options.stacks.size(); ++i) std::cout << "---|";
    std::cout << "\n";
    for (const LoopbackRun& test : runs) {
        std::cout << "| " << test.name << " |";
        for (ServerStack stack : options.stacks)
            std::cout << " " << cells[{static_cast<int>(stack), test.name}].Text() << " |";
        std::cout << "\n";
    }
    for (auto [label, figures] :
         {std::pair{"aplay (48000 Hz, S16_LE, stereo)", &aplay}, {"arecord (48000 Hz, S16_LE, stereo)", &arecord}}) {
        std::cout << "| " << label << " |";
        for (ServerStack stack : options.stacks) std::cout << " " << (*figures)[static_cast<int>(stack)].Text() << " |";
        std::cout << "\n";
    }
    // A test counts as complete once one repetition gave a figure. Only the loopback tests decide
    // the exit status; aplay and arecord do not.
    bool complete = true;
    for (const auto& [key, cell] : cells) complete = complete && !cell.perSecond.empty();
    return complete ? 0 : 1;
}
