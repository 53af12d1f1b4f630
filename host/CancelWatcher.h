#pragma once
#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "audio/hardware/FileDescriptor.h"

// Ctrl-C while a test runs, as a diagnostics host handles it: the signal handler only notes
// the request and wakes a watcher thread through a pipe; the watcher sends the cancel
// command from its own thread while the test's command is still under way on the main one.
// The cancel command is sent once, whoever asks first.
// A second Ctrl-C ends the program at once. SIGINT is handled so from construction to
// destruction; one watcher exists at a time.
class CancelWatcher {
public:
    // `cancel` sends the cancel command; it runs on the watcher thread, once. Throws when the
    // pipe or the thread cannot be made, and then leaves SIGINT and the descriptors as they were.
    explicit CancelWatcher(std::function<void()> cancel);
    ~CancelWatcher();
    CancelWatcher(const CancelWatcher&) = delete;
    CancelWatcher& operator=(const CancelWatcher&) = delete;

    // Whether Ctrl-C or RequestCancel came; false until then.
    bool Requested() const { return requested; }
    // The same as Ctrl-C, for a reason found by the program itself; the cancel command is
    // sent on the calling thread (from inside the component's callback, too) before it returns.
    void RequestCancel();

private:
    // SIGINT's handler from construction to destruction, the one before it restored after,
    // and the pipe's write end offered to the handler only for as long.
    class InterruptHandler {
    public:
        explicit InterruptHandler(int wakeDescriptor);
        ~InterruptHandler();
        InterruptHandler(const InterruptHandler&) = delete;
        InterruptHandler& operator=(const InterruptHandler&) = delete;

    private:
        struct sigaction previous {};
    };

    static int OpenPipe(int (&ends)[2]);
    static void OnInterrupt(int signalNumber);
    void Watch();
    void SendCancel();

    static std::atomic<bool> requested;
    static std::atomic<int> wakeFd;
    std::function<void()> cancel;
    std::atomic<bool> sent{false};
    int pipeEnds[2] = {-1, -1};
    // Members in this order: a thread that cannot start leaves the handler restored and the
    // pipe closed.
    FileDescriptor readEnd{OpenPipe(pipeEnds)};
    FileDescriptor writeEnd{pipeEnds[1]};
    InterruptHandler handler{writeEnd.Get()};
    std::thread watcher;
};
