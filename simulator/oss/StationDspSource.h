#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "simulator/machine/FakePlayer.h"
#include "simulator/oss/DspCaptureSource.h"
#include "simulator/station/FinishedRecording.h"
#include "simulator/station/LoopbackStation.h"

// What the fake "/dev/dsp" records on the simulated station: each recording hears the
// reference file of the player started for it (read from the player's working directory, the
// bytes a real player would send), rendered through the station.
// The component's first read may come before the player has noted its start, so a recording
// waits for that start: up to `playerBound` when the run plays while it records, up to
// `noPlayerBound` (0) when it does not (the microphone noise and wave record tests), and up
// to `unknownBound` (200 ms) when no run was announced; no longer once the process's only
// children have ended unreaped (a player a terminal's Ctrl-C killed before it noted its start).
class StationDspSource : public DspCaptureSource {
public:
    static constexpr std::chrono::milliseconds playerBound{5000};
    static constexpr std::chrono::milliseconds noPlayerBound{0};
    static constexpr std::chrono::milliseconds unknownBound{200};
    // How long after `play FILE` starts its sound reaches the input: sox's play through a
    // PipeWire server, the median of 12 runs, 113.5 ms (the longest 140 ms; the station's
    // README.md, "The player's start-up gap"). The component starts the player and opens the
    // recorder at once, so the bench counts it from the recording's first frame.
    static constexpr double playerStartGapSeconds = 0.1135;

    // One line per finished recording: "recording <file>: input mic, 1 channel(s), 11025
    // frames, level -24.1 dB"; "<nothing plays>" when no player came, with the reason when
    // its file could not be read.
    using Note = std::function<void(const std::string&)>;

    // Both must outlive the source.
    StationDspSource(LoopbackStation& station, const FakePlayer& player, Note note);

    // A run begins: players started before it belong to earlier runs. `plays` says whether
    // its recordings come with a player; empty for a run the bench knows nothing of.
    void NewRun(std::optional<bool> plays);
    // Whether a recording hears the player's start-up gap: silence for playerStartGapSeconds of
    // its frames, then the reference from its first frame. Off (the default), the reference
    // already sounds when the recording begins, as from a player that sounds at once.
    void HearPlayerStartGap(bool heard);

    void BeginRecording(const DspFormat& format) override;
    std::size_t Read(const DspFormat& format, unsigned char* buffer, std::size_t bytes) override;
    void EndRecording() override;

    // The recordings finished so far, in order.
    std::vector<FinishedRecording> Recordings() const;
    // Drops the recordings finished so far.
    void ForgetRecordings();

private:
    std::shared_ptr<const ReferenceSignal> ReferenceOfThisRecording(std::string& name);

    LoopbackStation& station;
    const FakePlayer& player;
    mutable std::mutex mutex;
    std::size_t playersSeen = 0;
    std::optional<bool> plays;
    bool startGapHeard = false;
    std::unique_ptr<StationRecording> recording;
    std::string referenceName;
    double referencePeak = 0;
    std::vector<FinishedRecording> finished;
    Note note;
};
