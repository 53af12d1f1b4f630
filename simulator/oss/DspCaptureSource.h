#pragma once
#include <cstddef>

// The granted format of one recording on the fake "/dev/dsp": an OSS sample format (AFMT_*),
// the channel count and the rate in frames per second.
struct DspFormat {
    int sampleFormat;
    int channels;
    int rate;
};

// Where the fake "/dev/dsp" takes the bytes a reader records. Called on umockdev's own thread.
class DspCaptureSource {
public:
    virtual ~DspCaptureSource() = default;
    // A reader opened the node: one recording begins (called before its first read).
    virtual void BeginRecording(const DspFormat& format) { (void)format; }
    // Fills up to `bytes` bytes in `format`; returns how many it filled (0 ends the data).
    virtual std::size_t Read(const DspFormat& format, unsigned char* buffer, std::size_t bytes) = 0;
    // The reader closed the node (only after a BeginRecording).
    virtual void EndRecording() {}
};
