#pragma once
#include <atomic>
#include <chrono>

// The cancel mark of the run on the calling thread, for work deep below a test body (a
// recording) that has no test at hand but must stop soon after the host cancels the run.
// Test::Run installs its own mark for the length of the run; runs nest.
class RunCancelMark {
public:
    // Makes `mark` the calling thread's mark until the object goes (the previous one then).
    explicit RunCancelMark(const std::atomic<bool>& mark);
    ~RunCancelMark();
    RunCancelMark(const RunCancelMark&) = delete;
    RunCancelMark& operator=(const RunCancelMark&) = delete;

    // True when the run on the calling thread has been cancelled; false outside a run.
    static bool Raised();
    // Waits `length`, or less once the run on the calling thread is cancelled: a test that sounds
    // or pauses for seconds must still end soon after the host asks. True when it waited the
    // whole length.
    static bool Sleep(std::chrono::milliseconds length);

private:
    const std::atomic<bool>* previous;
};
