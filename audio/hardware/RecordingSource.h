#pragma once
#include <string>

// Where a sound card's recordings come from: the card's interface (OssRecorder through
// "/dev/dsp", AlsaRecorder through the card's PCM), or a source installed with
// SoundCard::SetRecordingSource (the test bench's synthesized recordings), which comes first. Samples are 8-bit unsigned, 22050 frames per second, stereo interleaved left
// then right.
class RecordingSource {
public:
    virtual ~RecordingSource() = default;
    // Records `milliseconds` into `file`; raises VokError when it cannot.
    virtual void Record(const std::string& file, int milliseconds, bool stereo) = 0;
    // Points `data` at the samples of the last recording of `file` (owned by the source, valid
    // until the next recording) and sets `size`; false leaves both untouched.
    virtual bool Fill(unsigned char** data, unsigned int* size, const std::string& file) = 0;
};
