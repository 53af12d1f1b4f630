// Measures a real sound loop (a sound server's null sink played into and its monitor recorded,
// or a card's line-out cabled to its line-in), for the station model to learn from:
//   measure-loop response [DEVICE]   the level of tones from 1 to 11 kHz, played and recorded at
//                                    48000 Hz and converted to 22050 Hz as the component's ALSA
//                                    path converts; also with the tone made at 22050 Hz and
//                                    converted up for playing first, the whole round trip
//   measure-loop gap FILE [RUNS] [DEVICE]
//                                    how long after `play FILE` starts its sound reaches the
//                                    input: a recording runs, the player is started at a known
//                                    frame of it, and the first frame above one 8-bit step is
//                                    found; then once more in the component's own order
//                                    (player started, then the recording opened), and the
//                                    server's own share (a stream this program plays)
// DEVICE is an ALSA PCM name, "default" when not given. The player inherits the environment
// (AUDIODRIVER, AUDIODEV choose sox's driver and device).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "tools/measure-loop/LoopPcm.h"
#include "tools/measure-loop/ToneMeter.h"

extern char** environ;

namespace {

constexpr int loopRate = 48000;
constexpr int componentRate = 22050;
constexpr double toneAmplitude = 0.5;
constexpr double toneSeconds = 1.0;
// The capture runs this long before the tone is played, and this long in all.
constexpr double captureLeadSeconds = 0.15;
constexpr double captureSeconds = toneSeconds + 0.6;
// Past the ramp and any start-up of the stream: the steady part that is analysed.
constexpr double settleSeconds = 0.2;
constexpr std::size_t analysedFrames = componentRate / 2;
// Half an 8-bit step: a sample the component's recording would no longer hold as silence.
constexpr double audibleThreshold = 0.5 / 128;
// Far below any tone played, above the float rounding of a silent server.
constexpr double onsetThreshold = 1e-6;
constexpr double gapRecordingSeconds = 1.5;
// From 1 to 11 kHz, closer together from 10 kHz on, where the converter bends.
const double frequencies[] = {1000, 5000, 9000, 10000, 10200, 10400, 10500, 10600, 10700, 10800, 10900, 11000};
// A server on a busy machine drops a period now and then, which only takes level away: each
// level is the best of this many tries.
constexpr int triesPerTone = 3;

double Decibels(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-12) / toneAmplitude); }

// What the loop returns while `played` (at 48000 Hz) is played into it.
std::vector<float> ThroughTheLoop(const std::string& device, const std::vector<float>& played) {
    std::vector<float> captured;
    LoopPcm capture(device, SND_PCM_STREAM_CAPTURE, loopRate, 2);
    std::thread recorder([&] { capture.Read(static_cast<std::size_t>(captureSeconds * loopRate), captured); });
    std::this_thread::sleep_for(std::chrono::duration<double>(captureLeadSeconds));
    {
        LoopPcm playback(device, SND_PCM_STREAM_PLAYBACK, loopRate, 2);
        playback.Write(played);
        playback.Drain();
    }
    recorder.join();
    return captured;
}

// The level of `frequency` in what came back, converted to the component's rate, in dB
// against the tone played; the loop's own level at 48000 Hz in `loopOnly`.
double LevelBack(const std::vector<float>& captured, double frequency, double& loopOnly) {
    // The server returns digital silence around the tone, so its first non-zero frame is its start;
    // a tone the conversion took away entirely is taken where it was played.
    std::size_t onset = tonemeter::FirstFrameAbove(captured, 2, 0, onsetThreshold);
    if (onset >= captured.size() / 2) onset = static_cast<std::size_t>(captureLeadSeconds * loopRate);
    const auto settle48 = static_cast<std::size_t>(settleSeconds * loopRate);
    loopOnly = Decibels(tonemeter::Amplitude(captured, 2, 0, onset + settle48,
                                             analysedFrames * loopRate / componentRate, frequency, loopRate));
    std::vector<float> converted = tonemeter::Convert(captured, 2, loopRate, componentRate);
    const std::size_t first =
        onset * componentRate / loopRate + static_cast<std::size_t>(settleSeconds * componentRate);
    return Decibels(tonemeter::Amplitude(converted, 2, 0, first, analysedFrames, frequency, componentRate));
}

struct ToneLevels {
    double loopOnly = -1e9;
    double captureSide = -1e9;
    double roundTrip = -1e9;
};

ToneLevels MeasureTone(const std::string& device, double frequency) {
    ToneLevels best;
    for (int attempt = 0; attempt < triesPerTone; ++attempt) {
        double loopOnly = 0, unused = 0;
        const double captureSide =
            LevelBack(ThroughTheLoop(device, tonemeter::StereoTone(frequency, toneAmplitude, toneSeconds, loopRate)),
                      frequency, loopOnly);
        std::vector<float> made = tonemeter::StereoTone(frequency, toneAmplitude, toneSeconds, componentRate);
        const double roundTrip =
            LevelBack(ThroughTheLoop(device, tonemeter::Convert(made, 2, componentRate, loopRate)), frequency, unused);
        best.loopOnly = std::max(best.loopOnly, loopOnly);
        best.captureSide = std::max(best.captureSide, captureSide);
        best.roundTrip = std::max(best.roundTrip, roundTrip);
    }
    return best;
}

int MeasureResponse(const std::string& device) {
    std::printf("tone Hz   loop at 48000 dB   to 22050 dB   22050 round trip dB\n");
    for (double frequency : frequencies) {
        const ToneLevels levels = MeasureTone(device, frequency);
        std::printf("%7.0f   %16.3f   %11.3f   %19.3f\n", frequency, levels.loopOnly, levels.captureSide,
                    levels.roundTrip);
    }
    return 0;
}

pid_t StartPlayer(const std::string& file) {
    std::vector<char> program{'p', 'l', 'a', 'y', '\0'};
    std::vector<char> argument(file.begin(), file.end());
    argument.push_back('\0');
    char* const arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "play", nullptr, nullptr, arguments, environ) != 0)
        throw std::runtime_error("cannot run play");
    return child;
}

void StopPlayer(pid_t child) {
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Milliseconds from `start` (which sets a sound going and returns what ends it) to the first
// audible frame in a recording that was already running; negative when nothing came.
double GapInRunningRecording(const std::string& device, const std::function<std::function<void()>()>& start) {
    LoopPcm capture(device, SND_PCM_STREAM_CAPTURE, componentRate, 2);
    std::vector<float> captured;
    capture.Read(static_cast<std::size_t>(captureLeadSeconds * componentRate), captured);
    // The frame of the stream that the input hears now: what was read plus what is on its way.
    const std::size_t started = captured.size() / 2 + static_cast<std::size_t>(capture.Delay());
    std::function<void()> stop = start();
    capture.Read(static_cast<std::size_t>(gapRecordingSeconds * componentRate), captured);
    stop();
    const std::size_t first = tonemeter::FirstFrameAbove(captured, 2, started, audibleThreshold);
    if (first >= captured.size() / 2) return -1;
    return 1000.0 * static_cast<double>(first - started) / componentRate;
}

std::function<void()> PlayerStarter(const std::string& file) {
    const pid_t player = StartPlayer(file);
    return [player] { StopPlayer(player); };
}

// The server's own share of a player's gap: this program opens a playback stream and writes the
// tone at once, on a thread of its own while the recording goes on.
std::function<void()> OwnPlaybackStarter(const std::string& device) {
    auto playing = std::make_shared<std::thread>([device] {
        LoopPcm playback(device, SND_PCM_STREAM_PLAYBACK, componentRate, 2);
        playback.Write(tonemeter::StereoTone(1000, toneAmplitude, toneSeconds, componentRate));
        playback.Drain();
    });
    return [playing] { playing->join(); };
}

// The component's order: the player started, then at once the recording opened.
double GapInRecordingOpenedAfter(const std::string& device, const std::string& file) {
    const pid_t player = StartPlayer(file);
    LoopPcm capture(device, SND_PCM_STREAM_CAPTURE, componentRate, 2);
    std::vector<float> captured;
    capture.Read(static_cast<std::size_t>(gapRecordingSeconds * componentRate), captured);
    StopPlayer(player);
    const std::size_t first = tonemeter::FirstFrameAbove(captured, 2, 0, audibleThreshold);
    if (first >= captured.size() / 2) return -1;
    return 1000.0 * static_cast<double>(first) / componentRate;
}

void PrintSummary(const char* what, std::vector<double> gaps) {
    std::sort(gaps.begin(), gaps.end());
    if (gaps.empty()) return;
    const std::size_t n = gaps.size();
    const double median = n % 2 ? gaps[n / 2] : (gaps[n / 2 - 1] + gaps[n / 2]) / 2;
    std::printf("%s: %zu runs, min %.1f ms, median %.1f ms, max %.1f ms\n", what, n, gaps.front(), median, gaps.back());
}

int MeasureGap(const std::string& file, int runs, const std::string& device) {
    std::vector<double> running, openedAfter, own;
    for (int run = 1; run <= runs; ++run) {
        const double a = GapInRunningRecording(device, [&] { return PlayerStarter(file); });
        const double b = GapInRecordingOpenedAfter(device, file);
        const double c = GapInRunningRecording(device, [&] { return OwnPlaybackStarter(device); });
        std::printf(
            "run %2d: player, recording running %.1f ms; player, recording opened after it %.1f ms; "
            "own playback stream %.1f ms\n",
            run, a, b, c);
        for (auto [gap, list] : {std::pair{a, &running}, std::pair{b, &openedAfter}, std::pair{c, &own}})
            if (gap >= 0) list->push_back(gap);
    }
    PrintSummary("player, recording running", running);
    PrintSummary("player, recording opened after it", openedAfter);
    PrintSummary("own playback stream", own);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "response") return MeasureResponse(argc > 2 ? argv[2] : "default");
        if (command == "gap" && argc > 2)
            return MeasureGap(argv[2], argc > 3 ? std::atoi(argv[3]) : 10, argc > 4 ? argv[4] : "default");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "measure-loop: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: measure-loop response [DEVICE] | measure-loop gap FILE [RUNS] [DEVICE]\n");
    return 64;
}
