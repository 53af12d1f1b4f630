#include "host/CancelWatcher.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {
const char cancelByte = 'c';
const char stopByte = 's';
}  // namespace

std::atomic<bool> CancelWatcher::requested{false};
std::atomic<int> CancelWatcher::wakeFd{-1};

CancelWatcher::CancelWatcher(std::function<void()> cancel) : cancel(std::move(cancel)) {
    watcher = std::thread(&CancelWatcher::Watch, this);
}

CancelWatcher::~CancelWatcher() {
    ssize_t ignored = write(writeEnd.Get(), &stopByte, 1);
    (void)ignored;
    watcher.join();
}

int CancelWatcher::OpenPipe(int (&ends)[2]) {
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create the cancel pipe");
    return ends[0];
}

CancelWatcher::InterruptHandler::InterruptHandler(int wakeDescriptor) {
    requested = false;
    wakeFd = wakeDescriptor;
    struct sigaction action {};
    action.sa_handler = &CancelWatcher::OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Restarting keeps the component's own waits (a player child, a read) undisturbed.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous);
}

CancelWatcher::InterruptHandler::~InterruptHandler() {
    sigaction(SIGINT, &previous, nullptr);
    wakeFd = -1;
}

void CancelWatcher::RequestCancel() {
    requested = true;
    SendCancel();
}

// Only async-signal-safe calls here.
void CancelWatcher::OnInterrupt(int) {
    if (requested.exchange(true)) {
        signal(SIGINT, SIG_DFL);
        raise(SIGINT);
        return;
    }
    int savedErrno = errno;
    int fd = wakeFd;
    if (fd >= 0) {
        ssize_t ignored = write(fd, &cancelByte, 1);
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
            if (byte == cancelByte) SendCancel();
        }
    }
}

void CancelWatcher::SendCancel() {
    if (sent.exchange(true)) return;
    try {
        cancel();
    } catch (...) {
        // Nothing may end this thread early: the run would go on without a way to stop it.
    }
}
