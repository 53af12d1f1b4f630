#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "audio/hardware/RecordingSource.h"

// What every recorder of the sound card does around its own capture: forget the last
// recording, capture 8-bit unsigned samples at 22050 frames per second, write them as a WAV
// file in one piece and keep them for Fill. The interfaces differ only in Capture.
class CapturingRecorder : public RecordingSource {
public:
    static constexpr int sampleRate = 22050;

    // Records `milliseconds` into the WAV file `file`, replacing it as a whole. Raises what
    // Capture raises; then no file is left at the name (an earlier one is removed, so it is
    // never taken for this recording) and Fill has nothing.
    void Record(const std::string& file, int milliseconds, bool stereo) override;
    // The last recording's samples if it was made into `file`; false otherwise.
    bool Fill(unsigned char** data, unsigned int* size, const std::string& file) override;

protected:
    // The frames `milliseconds` last at `rate`; 0 for none or less.
    static std::size_t FramesFor(int milliseconds, unsigned int rate = sampleRate);
    // Raises the run's cancel ("Cancel") once the host has asked for it; a capture asks between
    // its reads.
    static void StopWhenCanceled();

    // The interleaved samples of `milliseconds` in `channels` channels; raises VokError when the
    // device cannot deliver them whole.
    virtual std::vector<unsigned char> Capture(int milliseconds, int channels) const = 0;

private:
    std::mutex mutex;  // Fill may come from another thread than the recording
    std::vector<unsigned char> samples;
    std::string recordedFile;
    bool recorded = false;
};
