#pragma once
#include <string>
#include <vector>

#include "audio/hardware/CapturingRecorder.h"

// Records through the Open Sound System: 8-bit unsigned samples (AFMT_U8), one or two
// channels, 22050 frames per second, read from the audio device (by default "/dev/dsp"), kept
// for Fill and written as a WAV file.
class OssRecorder : public CapturingRecorder {
public:
    explicit OssRecorder(std::string devicePath = "/dev/dsp");

    // True when the device node exists (whether or not it can be opened).
    bool DevicePresent() const;

protected:
    // Raises VokError when the device cannot be opened or set up (the reason as the
    // detail), grants another format than asked (the error names what it granted), fails or
    // ends a read early, or the run is cancelled.
    std::vector<unsigned char> Capture(int milliseconds, int channels) const override;

private:
    void Negotiate(int fd, int channels) const;
    void ReadAll(int fd, std::vector<unsigned char>& captured, int channels) const;

    std::string devicePath;
};
