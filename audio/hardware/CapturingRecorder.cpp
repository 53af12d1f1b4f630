/*
 * Wraps a capture so that the samples kept in memory and the file on disk describe the same
 * recording. Record forgets the old samples, captures, commits the file and only then publishes
 * the new samples for Fill. The mutex is free during the capture, so Fill answers false meanwhile
 * instead of waiting.
 */
#include "audio/hardware/CapturingRecorder.h"

#include <unistd.h>

#include <cstdint>

#include "audio/hardware/AtomicFile.h"
#include "audio/hardware/WaveFile.h"
#include "common/VokError.h"
#include "test/RunCancelMark.h"

std::size_t CapturingRecorder::FramesFor(int milliseconds, unsigned int rate) {
    if (milliseconds <= 0) return 0;
    // Widened before multiplying: 200000 ms at 22050 gives 4410000000, too large for 32 bits, and
    // then 4410000 frames. Fractions are dropped, so 1 ms is 22 frames.
    return static_cast<std::size_t>(static_cast<std::int64_t>(milliseconds) * rate / 1000);
}

void CapturingRecorder::StopWhenCanceled() {
    if (RunCancelMark::Raised()) throw VokError("Cancel", "Soundcard::WaveRecord", "");
}

void CapturingRecorder::Record(const std::string& file, int milliseconds, bool stereo) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        recorded = false;
        samples.clear();
    }
    // Whatever happens below, an earlier recording under this name must not pass for this one.
    ::unlink(file.c_str());
    const int channels = stereo ? 2 : 1;
    std::vector<unsigned char> captured = Capture(milliseconds, channels);
    AtomicFile out(file);
    out.Write(WaveFile(channels, sampleRate, captured).Encode());
    out.Commit();
    std::lock_guard<std::mutex> lock(mutex);
    samples = std::move(captured);
    recordedFile = file;
    recorded = true;
}

// Hands out a pointer into the kept samples, not a copy; it is good only until the next Record.
bool CapturingRecorder::Fill(unsigned char** data, unsigned int* size, const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!recorded || file != recordedFile) return false;
    // An empty recording still hands out a valid pointer.
    if (samples.empty()) samples.reserve(1);
    *data = samples.data();
    *size = static_cast<unsigned int>(samples.size());
    return true;
}
