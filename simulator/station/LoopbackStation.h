#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "simulator/station/StationCabling.h"
#include "simulator/station/StationFaults.h"
#include "simulator/station/StationInputs.h"
#include "simulator/station/StationPaths.h"
#include "simulator/station/StationRecording.h"

// A simulated loopback station: the analog path from the card's outputs, through its jacks,
// the fixture's relays and the station's cables, back into the card's inputs. It renders what
// a recording hears from the reference the player sends, in simulated time; the routing and
// the constants are in README.md beside this file.
// Thread-safe: the OSS bench starts recordings on umockdev's thread while a test recables.
class LoopbackStation {
public:
    // The mixer and relay state are read at the start of each recording; they must outlive
    // the station.
    LoopbackStation(const MixerState& mixer, const RelayState& relays, unsigned int seed);
    ~LoopbackStation();

    // Nothing fails here: any cabling and any fault list are states the station can be in
    // (an unplugged cable, every fault at once); the next recording takes them.
    void SetCabling(const StationCabling& cabling);
    StationCabling Cabling() const;
    void SetFaults(const StationFaults& faults);
    StationFaults Faults() const;

    // One recording of what the selected source hears while `reference` plays (null: nothing
    // plays), its first frame sounding `referenceStart` seconds after the recording's (see
    // StationRecording). It reads on until destroyed; the station itself may go first. Nothing
    // is raised: a format of another channel count than one is recorded in two channels, another
    // encoding as 8-bit (RecordingFormat).
    std::unique_ptr<StationRecording> StartRecording(std::shared_ptr<const ReferenceSignal> reference,
                                                     const RecordingFormat& format,
                                                     double referenceStart = -StationRecording::playbackLeadSeconds);
    // `frames` frames of one recording, as StartRecording would read them; no frames, none.
    std::vector<unsigned char> Record(std::shared_ptr<const ReferenceSignal> reference, const RecordingFormat& format,
                                      std::size_t frames);

    // The paths a recording in `channels` channels would take now (see StationPaths); any count
    // but one gives two channels.
    StationPaths Paths(int channels) const;

private:
    unsigned int NextSeed();

    const MixerState& mixer;
    const RelayState& relays;
    mutable std::mutex mutex;
    StationCabling cabling;
    StationFaults faults;
    std::mt19937 seeds;
};
