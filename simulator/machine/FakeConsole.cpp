#include "simulator/machine/FakeConsole.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <umockdev.h>

#include "simulator/machine/BenchGlib.h"

namespace {

constexpr unsigned long toneRequest = 0x4B2F;  // KIOCSOUND

}  // namespace

FakeConsole::FakeConsole(BenchTestbed& bed, Presence presence)
    : BenchNode(bed, "/devices/virtual/tty/console", "/dev/console"), presence(presence) {
    if (presence == Presence::Absent) {
        // A directory in the node's place: open for writing fails with EISDIR, even for root.
        std::filesystem::create_directories(bed.RootDirectory() + NodePath());
        return;
    }
    AddDevice("tty");
    AttachHandler({On("handle-ioctl", &FakeConsole::HandleIoctl)}, this, "the fake console");
}

FakeConsole::~FakeConsole() {
    DetachHandler();
    {
        // What umockdev's thread wrote is seen here through the lock it wrote under; the round
        // trips through its socket are no synchronisation a race detector can see.
        std::lock_guard<std::mutex> settled(mutex);
    }
    if (presence != Presence::Absent) return;
    std::error_code ignored;
    std::filesystem::remove(bed.RootDirectory() + NodePath(), ignored);
}

std::vector<unsigned long> FakeConsole::ToneCounts() const {
    std::lock_guard<std::mutex> lock(mutex);
    return toneCounts;
}

void FakeConsole::ForgetToneCounts() {
    std::lock_guard<std::mutex> lock(mutex);
    toneCounts.clear();
}

int FakeConsole::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<FakeConsole*>(self)->Answer(client);
    return TRUE;
}

void FakeConsole::Answer(UMockdevIoctlClient* client) {
    if (umockdev_ioctl_client_get_request(client) != toneRequest) {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return;
    }
    // The count is the argument itself, not a pointer to it: read the raw value.
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    unsigned long count = 0;
    std::memcpy(&count, arg->data, std::min(sizeof count, static_cast<std::size_t>(arg->data_len)));
    if (presence == Presence::Refusing) {
        umockdev_ioctl_client_complete(client, -1, EPERM);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        toneCounts.push_back(count);
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}
