#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "test/Thread.h"

class Test;

// A prompt that stays open on a thread of its own while the test goes on working. The owner
// starts it, polls isFinished() and then reads GetResult().
class ConcurrentPrompt : public Thread {
public:
    // Answer of a prompt that could not be shown or answered: no button has this number.
    static constexpr int noAnswer = -1;

    ConcurrentPrompt(Test* test, const std::string& message, const std::vector<std::string>& choices,
                     const std::string& type, const std::string& width, const std::string& height);
    // Ends an unanswered prompt's thread before the members its run() uses go away.
    ~ConcurrentPrompt() override;

    // Shows the prompt through the test and keeps the answer. A failure is kept instead
    // (GetError), so the thread still finishes and the owner's wait ends.
    void run() override;

    // The 0-based button the operator chose; noAnswer after a failure; 0 before the answer.
    int GetResult() const { return result.load(); }
    // Why the prompt failed; empty when it did not.
    std::string GetError() const;

private:
    void KeepFailure(const std::string& text);

    // Written by the prompt's thread, read by the owner's.
    std::atomic<int> result{0};
    Test* test;
    std::string message;
    std::vector<std::string> choices;
    std::string type;
    std::string width;
    std::string height;
    mutable std::mutex errorMutex;
    std::string error;
};
