#include "simulator/oss/FakeSequencer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdexcept>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

namespace {

constexpr int pollMilliseconds = 20;

// Without raw mode the pty would turn "\n" into "\r\n" and eat control characters.
void MakeRaw(int fd) {
    termios settings;
    if (tcgetattr(fd, &settings) != 0) throw std::runtime_error("the sequencer pty has no terminal settings");
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) throw std::runtime_error("the sequencer pty refused raw mode");
}

}  // namespace

FakeSequencer::FakeSequencer(BenchTestbed& bed)
    : BenchNode(bed, "/devices/virtual/sound/sequencer", "/dev/sequencer"), master(-1) {
    AddDevice("sound");
    master = umockdev_testbed_get_dev_fd(bed.Get(), NodePath().c_str());
    if (master < 0) throw std::runtime_error("the bench has no pty behind /dev/sequencer");
    MakeRaw(master);
    // With no slave open, the kernel hangs the pty up the moment a writer closes it, and what
    // that writer sent may be gone before the reader gets to it: the bench keeps one open.
    char slaveName[128];
    if (::ptsname_r(master, slaveName, sizeof slaveName) == 0)
        keeper = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keeper < 0) throw std::runtime_error("the bench cannot hold the sequencer pty open");
    reader = std::thread(&FakeSequencer::Drain, this);
}

FakeSequencer::~FakeSequencer() {
    stopping = true;
    reader.join();
    ::close(keeper);
}

std::vector<unsigned char> FakeSequencer::Received(std::size_t expected, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, timeout, [&] { return bytes.size() >= expected; });
    return bytes;
}

// The kernel hands a writer's bytes to the pty's reading side a little later, on a work queue
// of its own: "nothing readable" holds only once it has stayed so for a while.
std::vector<unsigned char> FakeSequencer::Settled(std::chrono::milliseconds timeout) const {
    constexpr auto quiet = std::chrono::milliseconds(50);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto quietSince = std::chrono::steady_clock::now();
    std::size_t seen = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto now = std::chrono::steady_clock::now();
            if (Readable() > 0 || bytes.size() != seen) {
                seen = bytes.size();
                quietSince = now;
            } else if (now - quietSince >= quiet) {
                return bytes;
            }
            if (now >= deadline) return bytes;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int FakeSequencer::Readable() const {
    int readable = 0;
    if (::ioctl(master, FIONREAD, &readable) != 0) return 0;
    return readable;
}

void FakeSequencer::Forget() {
    std::lock_guard<std::mutex> lock(mutex);
    bytes.clear();
}

void FakeSequencer::Drain() {
    unsigned char buffer[4096];
    while (!stopping) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, pollMilliseconds) <= 0) continue;
        // Read and kept under the lock, so a byte is always either readable or kept (Settled).
        std::unique_lock<std::mutex> lock(mutex);
        ssize_t got = (ready.revents & POLLIN) ? ::read(master, buffer, sizeof buffer) : -1;
        if (got <= 0) {
            lock.unlock();
            // Should the pty report a hang-up all the same, do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
            continue;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        arrived.notify_all();
    }
}
