#pragma once
#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

// Ctrl-C while a test runs, as a diagnostics host handles it: the signal handler only notes
// the request and wakes a watcher thread through a pipe; the watcher sends the cancel
// command from its own thread while the test's command is still under way on the main one.
// The cancel command is sent once, whoever asks first.
// A second Ctrl-C ends the program at once. SIGINT is handled so from construction to
// destruction; one watcher exists at a time.
class CancelWatcher {
public:
    // `cancel` sends the cancel command; it runs on the watcher thread, once.
    explicit CancelWatcher(std::function<void()> cancel);
    ~CancelWatcher();
    CancelWatcher(const CancelWatcher&) = delete;
    CancelWatcher& operator=(const CancelWatcher&) = delete;

    bool Requested() const { return requested; }
    // The same as Ctrl-C, for a reason found by the program itself; the cancel command is
    // sent on the calling thread (from inside the component's callback, too) before it returns.
    void RequestCancel();

private:
    static void OnInterrupt(int signalNumber);
    void Watch();
    void SendCancel();

    static std::atomic<bool> requested;
    static std::atomic<int> wakeFd;
    std::function<void()> cancel;
    std::atomic<bool> sent{false};
    int pipeFds[2] = {-1, -1};
    struct sigaction previous {};
    std::thread watcher;
};
