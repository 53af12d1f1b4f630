// An operator's Ctrl-C, typed at the host's terminal (the terminal sends SIGINT to the host's
// whole process group), ends a looping run within a second whatever the run is doing at that
// moment: starting and opening the device, playing and draining, recording, setting the mixer,
// cleaning up after a try, waiting at a question, or waiting for a sound server that hangs. A
// second Ctrl-C half a second after the first, which quits, ends it within the same second.
//
// The moments come from a generator whose seed each test prints; RODADEV_CTRLC_SEED=N repeats
// them. The second is measured from the first Ctrl-C to the host's exit by this process's
// clock, whatever the machine is doing; still it is a real-time bound on a shared machine, so
// these run in the plain suite only (label "server"), never under the sanitizers or valgrind,
// which make the host many times slower.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/harness/HostTerminal.h"
#include "tests/harness/server/SoundServerStation.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char ctrlC[] = "\x03";
constexpr milliseconds exitBound{1000};
constexpr milliseconds secondCtrlCAfter{500};
// Past this the host is taken for hung.
constexpr milliseconds hangLimit{15000};
// The first Ctrl-C comes this long at most after the host starts: its start-up, its
// identification and several tries of the test.
constexpr milliseconds momentSpan{3000};
// A server frozen this long at most after the start, and the Ctrl-C at most this long after.
constexpr milliseconds freezeSpan{2500};
constexpr milliseconds frozenSpan{1500};
constexpr int trials = 20;
constexpr int frozenTrials = 10;
// Passed, failed, canceled, or ended by SIGINT.
const std::vector<int> endings = {0, 1, 2, 128 + SIGINT};
// Loops no run gets through in the time of a trial, even one whose tries all fail at once.
const std::string loops = "10000";

enum class Machine { station, bench, frozenStation };

struct Trials {
    const char* name;
    Machine machine;
    bool secondCtrlC;
};

void PrintTo(const Trials& trials, std::ostream* out) { *out << trials.name; }

struct LoopingRun {
    const char* name;
    std::vector<std::string> arguments;
};

// Prompts answered at once for as many tries as a trial can see (the answer 1 is "OK" or "Yes",
// or a count or number the test may take for wrong, which fails the try and starts the next).
std::vector<std::string> Answered(std::vector<std::string> arguments) {
    for (int i = 0; i < 300; ++i) arguments.insert(arguments.end(), {"--answer", "1"});
    return arguments;
}

std::vector<std::string> Looping(const char* device, const char* test) {
    return {"run", device, test, "--loop", loops};
}

// What goes through a sound card on both machines: tones played and recorded with the mixer set
// and put back, a long recording, a playback waited for and drained, mixer steps, numbers
// replayed while a question is open, and a question nobody answers.
std::vector<LoopingRun> SoundCardRuns() {
    return {
        {"frequencyResponseTest", Looping("Audio0", "frequencyResponseTest")},
        {"micNoiseTest", Looping("Audio0", "micNoiseTest")},
        {"wavePlayTest", Answered(Looping("Audio0", "wavePlayTest"))},
        {"mixerVolumeTest", Answered(Looping("Audio0", "mixerVolumeTest"))},
        {"waveChannelTest", Answered(Looping("Audio0", "waveChannelTest"))},
        {"wavePlayTest at its question", Looping("Audio0", "wavePlayTest")},
    };
}

// The bench adds the speaker's tones and the simulated ALSA card.
std::vector<LoopingRun> BenchRuns() {
    std::vector<LoopingRun> runs = SoundCardRuns();
    runs.push_back({"continuousToneTest", Answered(Looping("intspk0", "continuousToneTest"))});
    runs.push_back({"randomToneTest", Answered(Looping("intspk0", "randomToneTest"))});
    std::vector<std::string> alsaRecording = Looping("Audio0", "frequencyResponseTest");
    alsaRecording.insert(alsaRecording.begin(), {"--backend", "alsa"});
    runs.push_back({"frequencyResponseTest on ALSA", alsaRecording});
    std::vector<std::string> alsaPlayback = Answered(Looping("Audio0", "wavePlayTest"));
    alsaPlayback.insert(alsaPlayback.begin(), {"--backend", "alsa"});
    runs.push_back({"wavePlayTest on ALSA", alsaPlayback});
    for (LoopingRun& run : runs) run.arguments.insert(run.arguments.begin(), "--simulate");
    return runs;
}

// A frozen server stops whatever waits for it: a recording's transfer, an open, a mixer write.
std::vector<LoopingRun> FrozenServerRuns() {
    return {
        {"micNoiseTest", Looping("Audio0", "micNoiseTest")},
        {"frequencyResponseTest", Looping("Audio0", "frequencyResponseTest")},
        {"wavePlayTest", Answered(Looping("Audio0", "wavePlayTest"))},
    };
}

unsigned int Seed() {
    if (const char* given = std::getenv("RODADEV_CTRLC_SEED")) return static_cast<unsigned int>(std::stoul(given));
    return std::random_device{}();
}

milliseconds Between(std::mt19937& generator, milliseconds low, milliseconds high) {
    return milliseconds(std::uniform_int_distribution<long>(low.count(), high.count())(generator));
}

std::string Tail(const std::string& text) { return text.size() <= 1500 ? text : text.substr(text.size() - 1500); }

// Typed before the terminal's child has become the host, a Ctrl-C would reach nobody (the
// terminal has no process to signal yet): the moments count from the host's start, once the
// child runs its program. False when it does not within the hang limit.
bool WaitUntilTheHostRuns(HostTerminal& terminal) {
    char resolved[PATH_MAX];
    if (!realpath(HostProgramPath().c_str(), resolved)) return false;
    const std::string host = resolved;
    const std::string link = "/proc/" + std::to_string(terminal.Pid()) + "/exe";
    const Clock::time_point limit = Clock::now() + hangLimit;
    while (Clock::now() < limit) {
        char running[PATH_MAX];
        const ssize_t length = readlink(link.c_str(), running, sizeof running);
        if (length > 0 && host == std::string(running, static_cast<std::size_t>(length))) return true;
        if (!terminal.ReadFor(milliseconds(1))) return false;
    }
    return false;
}

struct Ending {
    milliseconds took{0};
    int status = -1;
    bool secondSent = false;
    std::string output;
};

// The host on a terminal of its own; a Ctrl-C typed `moment` after its start (`beforeCtrlC`
// first, when given, `freezeAt` after the start), and when `secondCtrlC` another one
// secondCtrlCAfter later if it still runs. Empty when it ended before the Ctrl-C.
std::optional<Ending> CtrlCAt(const HostInvocation& invocation, milliseconds moment, bool secondCtrlC,
                              SoundServerStation* freezing = nullptr, milliseconds freezeAt = milliseconds(0)) {
    HostTerminal terminal(invocation);
    if (!WaitUntilTheHostRuns(terminal)) return std::nullopt;
    const Clock::time_point started = Clock::now();
    if (freezing) {
        if (!terminal.ReadFor(freezeAt)) return std::nullopt;
        freezing->FreezeServer();
    }
    if (!terminal.ReadFor(moment - std::chrono::duration_cast<milliseconds>(Clock::now() - started)))
        return std::nullopt;
    Ending ending;
    const Clock::time_point typed = Clock::now();
    terminal.Type(ctrlC);
    if (secondCtrlC) {
        ending.status = terminal.Finish(secondCtrlCAfter);
        if (ending.status == -1) {
            terminal.Type(ctrlC);
            ending.secondSent = true;
        }
    }
    if (ending.status == -1) ending.status = terminal.Finish(hangLimit);
    ending.took = std::chrono::duration_cast<milliseconds>(Clock::now() - typed);
    if (freezing) freezing->ThawServer();
    ending.output = terminal.Output();
    return ending;
}

class CtrlCDuringALoopingRun : public ::testing::TestWithParam<Trials> {};

}  // namespace

TEST_P(CtrlCDuringALoopingRun, EndsItWithinASecond) {
    const Trials& trials = GetParam();
    const unsigned int seed = Seed();
    std::cout << "seed " << seed << " (RODADEV_CTRLC_SEED=" << seed << " repeats these moments)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 generator(seed);

    std::optional<SoundServerStation> station;
    HostInvocation invocation;
    std::vector<LoopingRun> runs = BenchRuns();
    int count = ::trials;
    if (trials.machine != Machine::bench) {
        station.emplace();
        invocation.arguments = {"--backend", "alsa", "--device", "default"};
        invocation.unset = {"LD_PRELOAD", "ALSA_CONFIG_PATH"};
        invocation.set = station->ClientEnvironment();
        runs = trials.machine == Machine::station ? SoundCardRuns() : FrozenServerRuns();
        if (trials.machine == Machine::frozenStation) count = frozenTrials;
    }
    const std::vector<std::string> common = invocation.arguments;

    int seconds = 0;
    milliseconds longest{0};
    for (int trial = 0; trial < count; ++trial) {
        const LoopingRun& run = runs[static_cast<std::size_t>(trial) % runs.size()];
        invocation.arguments = common;
        invocation.arguments.insert(invocation.arguments.end(), run.arguments.begin(), run.arguments.end());
        std::optional<Ending> ending;
        std::string when;
        if (trials.machine == Machine::frozenStation) {
            const milliseconds freezeAt = Between(generator, milliseconds(300), freezeSpan);
            const milliseconds moment = freezeAt + Between(generator, milliseconds(0), frozenSpan);
            when = "frozen " + std::to_string(freezeAt.count()) + " ms, Ctrl-C " + std::to_string(moment.count()) +
                   " ms after the start";
            ending = CtrlCAt(invocation, moment, trials.secondCtrlC, &*station, freezeAt);
        } else {
            const milliseconds moment = Between(generator, milliseconds(0), momentSpan);
            when = "Ctrl-C " + std::to_string(moment.count()) + " ms after the start";
            ending = CtrlCAt(invocation, moment, trials.secondCtrlC);
        }
        const std::string what =
            "trial " + std::to_string(trial) + " (seed " + std::to_string(seed) + "), " + run.name + ", " + when;
        ASSERT_TRUE(ending) << what << ": the host did not start, or ended before the Ctrl-C";
        seconds += ending->secondSent;
        longest = std::max(longest, ending->took);
        EXPECT_LT(ending->took.count(), exitBound.count())
            << what << (ending->secondSent ? ", and a second one" : "") << ": took " << ending->took.count() << " ms\n"
            << Tail(ending->output);
        // Ended as a host ends: canceled, or by the signal (the second Ctrl-C's, or a first one
        // that came before the runs began); passed or failed when it came after the try's last
        // look at the cancel, the loops ended all the same. Never killed otherwise, or hung.
        EXPECT_THAT(endings, ::testing::Contains(ending->status))
            << what << ": exit status " << ending->status << ", " << ending->output.size() << " bytes written\n"
            << Tail(ending->output);
    }
    std::cout << count << " trials, " << seconds << " of them with a second Ctrl-C; the longest ended "
              << longest.count() << " ms after the first" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Machines, CtrlCDuringALoopingRun,
                         ::testing::Values(Trials{"OnTheStation", Machine::station, false},
                                           Trials{"OnTheStationTwice", Machine::station, true},
                                           Trials{"OnTheBench", Machine::bench, false},
                                           Trials{"OnTheBenchTwice", Machine::bench, true},
                                           Trials{"WhileTheStationHangs", Machine::frozenStation, false},
                                           Trials{"WhileTheStationHangsTwice", Machine::frozenStation, true}),
                         [](const ::testing::TestParamInfo<Trials>& info) { return std::string(info.param.name); });
