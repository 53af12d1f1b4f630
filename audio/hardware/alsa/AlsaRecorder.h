#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "audio/hardware/RecordingSource.h"

// Records from an ALSA card: 8-bit unsigned samples, one or two channels, 22050 frames per
// second from "plughw:N,0" ("default" when the card is busy). A card that lacks 22050 Hz
// records at its own rate, which the debug output names, converted with Resample.
class AlsaRecorder : public RecordingSource {
public:
    static constexpr int sampleRate = 22050;

    explicit AlsaRecorder(int cardIndex);

    // Records `milliseconds` into the WAV file `file`, replacing it as a whole. Raises VokError
    // when the card cannot be opened or set up (the reason as the detail), a read fails, or the
    // run is cancelled; then no file is left at the name and Fill has nothing.
    void Record(const std::string& file, int milliseconds, bool stereo) override;
    // The last recording's samples if it was made into `file`; false otherwise.
    bool Fill(unsigned char** data, unsigned int* size, const std::string& file) override;

private:
    std::vector<unsigned char> Capture(int milliseconds, int channels) const;

    int cardIndex;
    std::mutex mutex;  // Fill may come from another thread than the recording
    std::vector<unsigned char> samples;
    std::string recordedFile;
    bool recorded = false;
};
