#include "audio/hardware/RecorderChoice.h"

#include <atomic>

#include "audio/hardware/oss/OssRecorder.h"

namespace {

OssRecorder& Oss() {
    static OssRecorder recorder;
    return recorder;
}

// The recorder of the latest attempt: a card whose device went away keeps no samples of a
// recording it could not make.
std::atomic<RecordingSource*> lastRecorder{nullptr};

}  // namespace

RecordingSource* RecorderForRecording(RecordingSource* installed) {
    RecordingSource* chosen = installed;
    if (!chosen && Oss().DevicePresent()) chosen = &Oss();
    lastRecorder = chosen;
    return chosen;
}

RecordingSource* RecorderForFetch(RecordingSource* installed) { return installed ? installed : lastRecorder.load(); }
