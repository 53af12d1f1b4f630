#include "host/CancelWatcher.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {
const char cancelByte = 'c';
const char stopByte = 's';
const char quitByte = 'q';
}  // namespace

std::atomic<bool> CancelWatcher::requested{false};
std::atomic<int> CancelWatcher::quitSignal{0};
std::atomic<bool> CancelWatcher::interrupted{false};
std::atomic<int> CancelWatcher::wakeFd{-1};

CancelWatcher::CancelWatcher(std::function<void(bool)> cancel, std::function<void()> beforeQuit)
    : cancel(std::move(cancel)), beforeQuit(std::move(beforeQuit)) {
    watcher = std::thread(&CancelWatcher::Watch, this);
}

CancelWatcher::~CancelWatcher() {
    ssize_t ignored = write(writeEnd.Get(), &stopByte, 1);
    (void)ignored;
    watcher.join();
    if (canceller.joinable()) canceller.join();
}

int CancelWatcher::OpenPipe(int (&ends)[2]) {
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create the cancel pipe");
    return ends[0];
}

CancelWatcher::InterruptHandler::InterruptHandler(int wakeDescriptor) {
    requested = false;
    interrupted = false;
    quitSignal = 0;
    wakeFd = wakeDescriptor;
    struct sigaction action {};
    action.sa_handler = &CancelWatcher::OnSignal;
    sigemptyset(&action.sa_mask);
    // Restarting keeps the component's own waits (a player child, a read) undisturbed.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < sizeof handled / sizeof handled[0]; ++i) sigaction(handled[i], &action, &previous[i]);
}

CancelWatcher::InterruptHandler::~InterruptHandler() {
    for (std::size_t i = 0; i < sizeof handled / sizeof handled[0]; ++i) sigaction(handled[i], &previous[i], nullptr);
    wakeFd = -1;
}

void CancelWatcher::RequestCancel() {
    requested = true;
    SendCancel(false);
}

// Only async-signal-safe calls here.
void CancelWatcher::OnSignal(int signalNumber) {
    bool quits = signalNumber != SIGINT || requested.exchange(true);
    if (!quits) {
        interrupted = true;
        return Wake(cancelByte);
    }
    int expected = 0;
    if (quitSignal.compare_exchange_strong(expected, signalNumber)) return Wake(quitByte);
    // The watcher has not ended the program yet: this signal does, as without a handler.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void CancelWatcher::Wake(char byte) {
    int savedErrno = errno;
    int fd = wakeFd;
    if (fd >= 0) {
        ssize_t ignored = write(fd, &byte, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

void CancelWatcher::Watch() {
    for (;;) {
        pollfd waiting{readEnd.Get(), POLLIN, 0};
        if (poll(&waiting, 1, -1) < 0 && errno != EINTR) return;
        char byte = 0;
        while (read(readEnd.Get(), &byte, 1) == 1) {
            if (byte == stopByte) return;
            if (byte == quitByte) Quit();
            if (byte == cancelByte) StartCancel();
        }
    }
}

void CancelWatcher::StartCancel() {
    if (canceller.joinable()) return;
    try {
        canceller = std::thread(&CancelWatcher::SendCancel, this, true);
    } catch (const std::system_error&) {
        SendCancel(true);
    }
}

void CancelWatcher::SendCancel(bool byInterrupt) {
    if (sent.exchange(true)) return;
    try {
        // A prompt waiting for input may see the Ctrl-C and ask first, on its own thread.
        cancel(byInterrupt || interrupted);
    } catch (...) {
        // Nothing may end this thread early: the run would go on without a way to stop it.
    }
}

void CancelWatcher::Quit() {
    int signalNumber = quitSignal;
    if (beforeQuit) beforeQuit();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    // A signal the process blocks or ignores by default would let it go on; it must not.
    _exit(128 + signalNumber);
}
