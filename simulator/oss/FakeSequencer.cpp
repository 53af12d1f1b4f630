#include "simulator/oss/FakeSequencer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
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

void FakeSequencer::Forget() {
    std::lock_guard<std::mutex> lock(mutex);
    bytes.clear();
}

void FakeSequencer::Drain() {
    unsigned char buffer[4096];
    while (!stopping) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, pollMilliseconds) <= 0) continue;
        ssize_t got = (ready.revents & POLLIN) ? ::read(master, buffer, sizeof buffer) : -1;
        if (got <= 0) {
            // Should the pty report a hang-up all the same, do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex);
        bytes.insert(bytes.end(), buffer, buffer + got);
        arrived.notify_all();
    }
}
