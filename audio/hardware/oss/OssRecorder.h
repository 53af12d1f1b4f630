#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "audio/hardware/RecordingSource.h"

// Records through the Open Sound System: 8-bit unsigned samples (AFMT_U8), one or two
// channels, 22050 frames per second, read from the audio device (by default "/dev/dsp"), kept
// for Fill and written as a WAV file.
class OssRecorder : public RecordingSource {
public:
    static constexpr int sampleRate = 22050;

    explicit OssRecorder(std::string devicePath = "/dev/dsp");

    // True when the device node exists (whether or not it can be opened).
    bool DevicePresent() const;
    // Records `milliseconds` into the WAV file `file`, replacing it as a whole. Raises VokError
    // when the device cannot be opened or set up (the reason as the detail), grants another
    // format than asked (the error names what it granted), fails or ends a read early, or the
    // run is cancelled; then no file is left at the name (an earlier one is removed, so it is
    // never taken for this recording) and Fill has nothing.
    void Record(const std::string& file, int milliseconds, bool stereo) override;
    // The last recording's samples if it was made into `file`; false otherwise.
    bool Fill(unsigned char** data, unsigned int* size, const std::string& file) override;

private:
    std::vector<unsigned char> Capture(int milliseconds, int channels) const;
    void Negotiate(int fd, int channels) const;
    void ReadAll(int fd, std::vector<unsigned char>& captured, int channels) const;

    std::string devicePath;
    std::mutex mutex;  // Fill may come from another thread than the recording
    std::vector<unsigned char> samples;
    std::string recordedFile;
    bool recorded = false;
};
