#pragma once
#include <string>

// Counts the times a file in a directory was finished: closed after writing, or moved into
// place under its name. The component writes its recording to a file of the working
// directory, so a count above zero, read while the component waits for the host inside an
// event, means a recording ended since the last look and the file holds it whole.
class RecordingWatch {
public:
    // Raises std::runtime_error when the directory cannot be watched.
    RecordingWatch(const std::string& directory, const std::string& fileName);
    ~RecordingWatch();
    RecordingWatch(const RecordingWatch&) = delete;
    RecordingWatch& operator=(const RecordingWatch&) = delete;

    // The writes finished since the last call (0 when none, or when the watch was lost).
    int FinishedWrites();

private:
    int CountIn(const char* buffer, long length) const;

    std::string fileName;
    int descriptor = -1;
};
