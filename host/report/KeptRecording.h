#pragma once
#include <optional>
#include <string>

#include "host/analysis/RecordingAnalysis.h"

// One recording the host took from the component's recording file during a run.
struct KeptRecording {
    int tryNumber = 1;
    // Counts the recordings of one try, from 1.
    int number = 1;
    // `<device>-<test>-<loop>-<try>-<n>.wav`.
    std::string fileName;
    // Where the copy was written; empty when the recordings are not kept on disk.
    std::string path;
    // The file's bytes as they were when the recording ended.
    std::string bytes;
    // The tone the test played for it, when the host knows one.
    std::optional<unsigned> tone;
    // What the recording measures beyond the test's level (RecordingAnalysis), once the run has
    // ended; nothing for bytes that are no PCM WAV file.
    std::optional<RecordingAnalysis> analysis = std::nullopt;
};
