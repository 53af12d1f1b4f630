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
// A second Ctrl-C, SIGTERM or SIGHUP ends the program: the watcher runs `beforeQuit` (which
// silences what the test may have left sounding) and the signal then ends the process as it
// would have without a handler. The cancel a Ctrl-C asks for is sent from a thread of its own,
// so that a cancel held up (a terminal that takes no output) never keeps the watcher from
// quitting. Should the watcher not get there, the next such signal ends it at once. SIGINT,
// SIGTERM and SIGHUP are handled so from construction to destruction; one watcher exists at a
// time.
class CancelWatcher {
public:
    // `cancel` sends the cancel command, told whether Ctrl-C asked for it (else RequestCancel);
    // it runs once, on the canceller thread for Ctrl-C. `beforeQuit` runs
    // on the watcher thread before a quitting signal ends the process; it must not throw. Throws
    // when the pipe or the thread cannot be made, and then leaves the signals and the
    // descriptors as they were.
    explicit CancelWatcher(std::function<void(bool byInterrupt)> cancel, std::function<void()> beforeQuit = nullptr);
    ~CancelWatcher();
    CancelWatcher(const CancelWatcher&) = delete;
    CancelWatcher& operator=(const CancelWatcher&) = delete;

    // Whether Ctrl-C or RequestCancel came; false until then.
    bool Requested() const { return requested; }
    // The same as Ctrl-C, for a reason found by the program itself; the cancel command is
    // sent on the calling thread (from inside the component's callback, too) before it returns.
    void RequestCancel();

private:
    // The handler of SIGINT, SIGTERM and SIGHUP from construction to destruction, the ones
    // before it restored after, and the pipe's write end offered to the handler only for as long.
    class InterruptHandler {
    public:
        explicit InterruptHandler(int wakeDescriptor);
        ~InterruptHandler();
        InterruptHandler(const InterruptHandler&) = delete;
        InterruptHandler& operator=(const InterruptHandler&) = delete;

    private:
        static constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};
        struct sigaction previous[sizeof handled / sizeof handled[0]]{};
    };

    static int OpenPipe(int (&ends)[2]);
    static void OnSignal(int signalNumber);
    static void Wake(char byte);
    void Watch();
    // Sends the Ctrl-C's cancel on the canceller thread, or here when no thread can be had.
    void StartCancel();
    void SendCancel(bool byInterrupt);
    [[noreturn]] void Quit();

    static std::atomic<bool> requested;
    static std::atomic<int> quitSignal;
    static std::atomic<bool> interrupted;  // a Ctrl-C came, whoever sends the cancel
    static std::atomic<int> wakeFd;
    std::function<void(bool)> cancel;
    std::function<void()> beforeQuit;
    std::atomic<bool> sent{false};
    int pipeEnds[2] = {-1, -1};
    // Members in this order: a thread that cannot start leaves the handler restored and the
    // pipe closed.
    FileDescriptor readEnd{OpenPipe(pipeEnds)};
    FileDescriptor writeEnd{pipeEnds[1]};
    InterruptHandler handler{writeEnd.Get()};
    std::thread canceller;  // started by the watcher, joined once it has ended
    std::thread watcher;
};
