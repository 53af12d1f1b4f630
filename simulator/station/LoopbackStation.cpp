/*
 * Turns the station's current cabling and faults, plus the live mixer and relay state, into
 * recordings. StartRecording works out the paths and draws a seed, and Record drives one such
 * recording to fill a buffer. One mutex guards the cabling, the faults and the seed generator.
 */
#include "simulator/station/LoopbackStation.h"

LoopbackStation::LoopbackStation(const MixerState& mixer, const RelayState& relays, unsigned int seed)
    : mixer(mixer), relays(relays), seeds(seed) {}

LoopbackStation::~LoopbackStation() = default;

void LoopbackStation::SetCabling(const StationCabling& newCabling) {
    std::lock_guard<std::mutex> lock(mutex);
    cabling = newCabling;
}

StationCabling LoopbackStation::Cabling() const {
    std::lock_guard<std::mutex> lock(mutex);
    return cabling;
}

void LoopbackStation::SetFaults(const StationFaults& newFaults) {
    std::lock_guard<std::mutex> lock(mutex);
    faults = newFaults;
}

StationFaults LoopbackStation::Faults() const {
    std::lock_guard<std::mutex> lock(mutex);
    return faults;
}

StationPaths LoopbackStation::Paths(int channels) const {
    std::lock_guard<std::mutex> lock(mutex);
    // Computed under the lock, so neither cabling nor faults can change midway; the mixer and
    // relays are read through references the lock does not cover.
    return ComputeStationPaths(mixer, relays.RelayWord(), cabling, faults, channels);
}

unsigned int LoopbackStation::NextSeed() {
    std::lock_guard<std::mutex> lock(mutex);
    // The same constructor seed and the same order of recordings give the same seeds again.
    return seeds();
}

std::unique_ptr<StationRecording> LoopbackStation::StartRecording(std::shared_ptr<const ReferenceSignal> reference,
                                                                  const RecordingFormat& format,
                                                                  double referenceStart) {
    // Paths and NextSeed each take the mutex, which is not recursive, so it must not be held here.
    StationPaths paths = Paths(format.channels);
    return std::make_unique<StationRecording>(paths, std::move(reference), format, NextSeed(), referenceStart);
}

std::vector<unsigned char> LoopbackStation::Record(std::shared_ptr<const ReferenceSignal> reference,
                                                   const RecordingFormat& format, std::size_t frames) {
    std::unique_ptr<StationRecording> recording = StartRecording(std::move(reference), format);
    // Sized from the recording's own format, not the requested one: 3 channels asked for are
    // recorded as two, so 16-bit takes 4 bytes a frame, not 6.
    std::vector<unsigned char> bytes(frames * static_cast<std::size_t>(recording->Format().BytesPerFrame()));
    recording->Read(bytes.data(), bytes.size());
    return bytes;
}
