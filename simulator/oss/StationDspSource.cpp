#include "simulator/oss/StationDspSource.h"

#include <dirent.h>
#include <linux/soundcard.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

#include "simulator/station/WavReader.h"

namespace {

double PeakOf(const ReferenceSignal* reference) {
    double peak = 0;
    if (reference)
        for (float sample : reference->samples) peak = std::max(peak, std::fabs(static_cast<double>(sample)));
    return peak;
}

RecordingFormat RecordingFormatOf(const DspFormat& format) {
    RecordingFormat recording;
    recording.encoding =
        format.sampleFormat == AFMT_S16_LE ? RecordingFormat::Encoding::S16LE : RecordingFormat::Encoding::U8;
    recording.channels = format.channels;
    recording.rate = format.rate;
    return recording;
}

// True when this process has a child that has ended and is not yet reaped, and none that runs:
// the component's player died (a zombie until the component stops it). Unknown counts as not.
bool OnlyEndedChildren() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return false;
    bool running = false, ended = false, known = true;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        if (!children) {
            known = false;
            continue;
        }
        for (pid_t child = 0; children >> child;) {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            std::string line;
            std::getline(stat, line);
            const std::string::size_type name = line.rfind(')');
            const bool zombie = name != std::string::npos && line.compare(name + 1, 3, " Z ") == 0;
            (zombie ? ended : running) = true;
        }
    }
    ::closedir(tasks);
    return known && ended && !running;
}

// The component's first read may come before its player has noted its start, and a player may
// start late. One that a Ctrl-C killed with the host's process group before it noted its start
// will never note it: the component has not reaped it yet, and nothing else of it runs. A real
// input does not wait for it but records on, and the reader sees the run's cancel.
bool WaitForThePlayer(const FakePlayer& player, std::size_t count, std::chrono::milliseconds bound) {
    constexpr std::chrono::milliseconds poll{2};
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (player.StartedRuns().size() >= count) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (OnlyEndedChildren()) return player.StartedRuns().size() >= count;
        std::this_thread::sleep_for(poll);
    }
}

std::string PathOf(const FakePlayer::StartedRun& run) {
    const std::string file = run.arguments.empty() ? "" : run.arguments.front();
    return file.empty() || file[0] == '/' ? file : run.workingDirectory + "/" + file;
}

}  // namespace

StationDspSource::StationDspSource(LoopbackStation& station, const FakePlayer& player, Note note)
    : station(station), player(player), playersSeen(player.StartedRuns().size()), note(std::move(note)) {}

void StationDspSource::NewRun(std::optional<bool> runPlays) {
    std::size_t started = player.StartedRuns().size();
    std::lock_guard<std::mutex> lock(mutex);
    playersSeen = started;
    plays = runPlays;
}

void StationDspSource::HearPlayerStartGap(bool heard) {
    std::lock_guard<std::mutex> lock(mutex);
    startGapHeard = heard;
}

std::shared_ptr<const ReferenceSignal> StationDspSource::ReferenceOfThisRecording(std::string& name) {
    std::size_t seen;
    std::chrono::milliseconds bound;
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen = playersSeen;
        bound = !plays ? unknownBound : *plays ? playerBound : noPlayerBound;
    }
    name = "<nothing plays>";
    if (!WaitForThePlayer(player, seen + 1, bound)) return nullptr;
    std::vector<FakePlayer::StartedRun> runs = player.StartedRuns();
    {
        std::lock_guard<std::mutex> lock(mutex);
        playersSeen = runs.size();
    }
    const FakePlayer::StartedRun& run = runs.back();
    name = run.arguments.empty() ? "" : run.arguments.front();
    std::string error;
    std::optional<ReferenceSignal> signal = ReadWavFile(PathOf(run), &error);
    if (!signal) {
        name += " (" + error + ")";
        return nullptr;
    }
    return std::make_shared<const ReferenceSignal>(std::move(*signal));
}

void StationDspSource::BeginRecording(const DspFormat& format) {
    std::string name;
    std::shared_ptr<const ReferenceSignal> reference = ReferenceOfThisRecording(name);
    double referenceStart = -StationRecording::playbackLeadSeconds;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (startGapHeard) referenceStart = playerStartGapSeconds;
    }
    std::unique_ptr<StationRecording> started =
        station.StartRecording(reference, RecordingFormatOf(format), referenceStart);
    std::lock_guard<std::mutex> lock(mutex);
    recording = std::move(started);
    referenceName = name;
    referencePeak = PeakOf(reference.get());
}

std::size_t StationDspSource::Read(const DspFormat& format, unsigned char* buffer, std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    // A read without an open recording (a format the node changed under it) starts afresh.
    if (!recording) recording = station.StartRecording(nullptr, RecordingFormatOf(format));
    return recording->Read(buffer, bytes);
}

void StationDspSource::EndRecording() {
    std::unique_ptr<StationRecording> ended;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = std::move(recording);
        name = referenceName;
        if (ended) finished.push_back(FinishedRecording{name, referencePeak, ended->Paths(), ended->FramesRead()});
    }
    if (ended && note) note("recording " + name + ": " + ended->Summary());
}

void StationDspSource::ForgetRecordings() {
    std::lock_guard<std::mutex> lock(mutex);
    finished.clear();
}

std::vector<FinishedRecording> StationDspSource::Recordings() const {
    std::lock_guard<std::mutex> lock(mutex);
    return finished;
}
