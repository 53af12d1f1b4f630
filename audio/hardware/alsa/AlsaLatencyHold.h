#pragma once
#include <memory>
#include <mutex>
#include <optional>

#include "audio/hardware/alsa/AlsaDevice.h"

class AlsaPcm;

// A PulseAudio server runs a sink that no stream asks for less at its longest latency (2 s),
// rendering that far ahead, and it renders that far ahead again after each rewind it makes
// meanwhile: a volume or mute changed, a playback stream that comes or goes. A monitor's
// recording stream that opens next gets its first frame only once that is used up, about 1.9 s
// later, each time; at a few tens of milliseconds the same rewinds render a few tens of
// milliseconds. So while a run is under way on a PulseAudio device a recording stream of its
// own stays open, started and never read, and asks the server for its period's latency; it is
// closed last, after the mixer is put back, so that the run's last change too is made at that
// latency. Other devices are left alone: a kernel card would be held busy, and the other
// servers' latency follows the streams as they come. Runs may overlap: the first to begin opens
// it, the last to end closes it. Thread-safe; nothing raises.
class AlsaLatencyHold {
public:
    explicit AlsaLatencyHold(const AlsaDevice& device);
    ~AlsaLatencyHold();
    AlsaLatencyHold(const AlsaLatencyHold&) = delete;
    AlsaLatencyHold& operator=(const AlsaLatencyHold&) = delete;

    void BeginRun();
    void EndRun();

private:
    // Whether the device is a PulseAudio server's, asked once.
    bool Wanted();

    AlsaDevice device;
    std::mutex mutex;
    int runs = 0;
    std::optional<bool> wanted;
    std::shared_ptr<AlsaPcm> held;
};
