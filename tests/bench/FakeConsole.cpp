/*
 * Stands in for the console and records the count of each tone request. When present, it is a bed
 * device whose ioctls arrive through a GLib signal at HandleIoctl, which passes them to Answer.
 * When absent, a directory blocks the path instead, so nothing falls through to the real console.
 */
#include "tests/bench/FakeConsole.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <umockdev.h>

#include "tests/bench/BenchGlib.h"

namespace {

constexpr unsigned long toneRequest = 0x4B2F;  // KIOCSOUND
const char devicePath[] = "/devices/virtual/tty/console";
const char nodePath[] = "/dev/console";

}  // namespace

FakeConsole::FakeConsole(BenchTestbed& bed, Presence presence)
    : bed(bed), presence(presence), handler(nullptr) {
    if (presence == Presence::Absent) {
        // A directory in the node's place: open for writing fails with EISDIR, even for root.
        std::filesystem::create_directories(bed.RootDirectory() + nodePath);
        return;
    }
    bed.AddDevice(std::string("P: ") + devicePath + "\nN: console\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/console\n");
    handler = umockdev_ioctl_base_new();
    // The signal keeps a plain pointer to this object, so the object must stay at its address
    // while the handler is attached.
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(&FakeConsole::HandleIoctl), this);
    GError* error = nullptr;
    umockdev_testbed_attach_ioctl(bed.Get(), nodePath, handler, &error);
    // The handler is released before the throw below, because the destructor doesn't run for an
    // object whose constructor failed.
    if (error) {
        g_object_unref(handler);
        handler = nullptr;
    }
    ThrowOnGError(error, "attaching the fake console");
}

FakeConsole::~FakeConsole() {
    if (presence == Presence::Absent) {
        // The overload with an error code doesn't throw on a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove(bed.RootDirectory() + nodePath, ignored);
        return;
    }
    // Detached before our reference to the handler is dropped, and only then does the node go.
    umockdev_testbed_detach_ioctl(bed.Get(), nodePath, nullptr);
    g_object_unref(handler);
    bed.RemoveDevice(devicePath, nodePath);
}

std::vector<unsigned long> FakeConsole::ToneCounts() const {
    std::lock_guard<std::mutex> lock(mutex);
    return toneCounts;
}

int FakeConsole::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    static_cast<FakeConsole*>(self)->Answer(client);
    // TRUE tells umockdev that the request was handled.
    return TRUE;
}

void FakeConsole::Answer(UMockdevIoctlClient* client) {
    // Other requests fail with ENOTTY, as on a device that doesn't know them, and leave no count.
    if (umockdev_ioctl_client_get_request(client) != toneRequest) {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return;
    }
    // The count is the argument itself, not a pointer to it: read the raw value.
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    unsigned long count = 0;
    // Copies no more than either side holds; bytes that are not supplied stay zero.
    std::memcpy(&count, arg->data, std::min(sizeof count, static_cast<std::size_t>(arg->data_len)));
    {
        // Stored before the request completes, so once the caller's ioctl returns, ToneCounts
        // already includes it.
        std::lock_guard<std::mutex> lock(mutex);
        toneCounts.push_back(count);
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}
