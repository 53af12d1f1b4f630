#pragma once
#include <atomic>
#include <exception>
#include <string>

#include "test/Thread.h"

class Test;

// The wave channel test's question "which number do you hear?", asked on a thread of its own
// so that the test can keep playing the file until the operator answers.
class WaveChannelPrompt : public Thread {
public:
    // Answer of a prompt that failed: no button has this number.
    static constexpr int noAnswer = -1;

    explicit WaveChannelPrompt(Test* test);
    // Shows the buttons "1" to "6" through the test and keeps the 0-based answer. A failure
    // is kept instead (RethrowFailure), so that the thread still finishes and the test's
    // playback loop ends.
    void run() override;
    // Ends an unanswered prompt's thread before the members run() uses go away.
    ~WaveChannelPrompt() override;

    // Set before start(); the test's thread does not touch it afterwards.
    void SetCaption(const std::string& text) { caption = text; }
    // The 0-based button chosen; noAnswer after a failure; 0 before the answer.
    int GetResult() const { return answer.load(); }
    Test* GetTest() const { return test; }
    // Raises on the caller's thread what showing the prompt raised; nothing when it did not.
    // Only after isFinished().
    void RethrowFailure() const;

private:
    std::string caption;
    std::atomic<int> answer{0};
    Test* test;
    std::exception_ptr failure;
};
