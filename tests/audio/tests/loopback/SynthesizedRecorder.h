#pragma once
#include <string>
#include <vector>

#include "audio/hardware/RecordingSource.h"

// The sound card's recorder for the tests of the loopback measurement tests (all eight of them
// use it): installed as the process's recording source for the object's lifetime, it hands out
// scripted recordings, one per recording request, the last one again once the script has run
// out. Every request is logged, so a test sees how often and how long its subject recorded.
class SynthesizedRecorder : public RecordingSource {
public:
    struct Request {
        std::string file;
        int milliseconds;
        bool stereo;
    };

    SynthesizedRecorder();
    ~SynthesizedRecorder() override;
    SynthesizedRecorder(const SynthesizedRecorder&) = delete;
    SynthesizedRecorder& operator=(const SynthesizedRecorder&) = delete;

    // The recordings the next requests deliver, in order.
    void Script(std::vector<std::vector<unsigned char>> recordings);
    // Fill answers false from now on, as if the recording could not be read back.
    void SetFetchFails(bool fails) { fetchFails = fails; }

    std::vector<Request> Requests() const { return requests; }

    // Takes the next scripted recording; raises VokError when nothing was scripted at all.
    void Record(const std::string& file, int milliseconds, bool stereo) override;
    // The current recording's samples; false before the first recording or for another file.
    bool Fill(unsigned char** data, unsigned int* size, const std::string& file) override;

private:
    std::vector<std::vector<unsigned char>> script;
    std::vector<unsigned char> current;
    std::size_t next = 0;
    std::string recordedFile;
    bool recorded = false;
    bool fetchFails = false;
    std::vector<Request> requests;
};

// One steady tone in a channel: frequency in Hz, amplitude in 8-bit steps.
struct SynthesizedTone {
    double frequency;
    double amplitude;
};

// `frames` frames at 22050 per second, one channel per entry of `channels` (interleaved left
// then right), each channel the sum of its tones around the silent byte 128, clipped to 0..255.
std::vector<unsigned char> SynthesizeRecording(unsigned int frames,
                                               const std::vector<std::vector<SynthesizedTone>>& channels);

// A mono recording whose tone level at `frequency` is exactly 20 * log10(sum of `steps`): each
// step is one sample at a frame whose transform phase is a whole number of turns (frame 0, then
// every frame at which both the sample rate and the tone repeat), every other sample silent.
// Gives exact levels such as 60.0 dB (steps summing to 1000) where a sampled tone cannot.
std::vector<unsigned char> AlignedPulses(unsigned int frequency, const std::vector<int>& steps);
