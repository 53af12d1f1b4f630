#include "audio/hardware/RecorderChoice.h"

#include <atomic>

namespace {

// The recorder of the latest attempt: a card whose device went away keeps no samples of a
// recording it could not make.
std::atomic<RecordingSource*> lastRecorder{nullptr};

}  // namespace

RecordingSource* RecorderForRecording(RecordingSource* installed, RecordingSource* interfaceRecorder) {
    RecordingSource* chosen = installed ? installed : interfaceRecorder;
    lastRecorder = chosen;
    return chosen;
}

RecordingSource* RecorderForFetch(RecordingSource* installed) { return installed ? installed : lastRecorder.load(); }
