#include "simulator/machine/BenchTestbed.h"

#include <cstdlib>
#include <filesystem>
#include <sys/prctl.h>
#include <unistd.h>
#include <umockdev.h>

#include "common/StaleFiles.h"
#include "simulator/machine/BenchGlib.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// umockdev's preload ends every emulated call with usleep(0), to let other threads take the
// device's socket; under the default timer slack of 50 µs that sleep lasts as long, some 50 µs
// on each ioctl and read that a driver answers in a few. A slack of one nanosecond for this
// thread, and so for the threads and processes it starts from now on (umockdev's own among
// them), makes it the yield it is meant to be.
void NarrowTimerSlack() { ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

// The variables the bench and its tests set while a bed's thread runs. Setting one that is in
// the environment only replaces its value; adding one may move the whole environment under the
// feet of a thread reading it (umockdev's worker reads it as GLib starts up). So each is put
// there before the bed's thread starts, empty when it was not set, which means to the
// component what unset means: no PCI dump (the machine's own bus), not the factory image, not
// the boot media.
void ReserveBenchVariables() {
    for (const char* name : {"VOKCOMMON_PCI_DUMP", "VOKCOMMON_FACTORY", "VOKCOMMON_DIAGS_MEDIA"}) ::setenv(name, "", 0);
}

UMockdevTestbed* NewTestbed() {
    NarrowTimerSlack();
    ReserveBenchVariables();
    return umockdev_testbed_new();
}

}  // namespace

BenchTestbed::BenchTestbed() : bed(NewTestbed()) {
    // umockdev can tell only once a bed exists whether its preload library redirects access.
    if (!umockdev_in_mock_environment()) {
        g_object_unref(bed);
        throw std::runtime_error("the test bench needs LD_PRELOAD=libumockdev-preload.so.0 (umockdev-wrapper)");
    }
    std::string root = RootDirectory();
    std::string link =
        "/tmp/" + stalefiles::OwnName(TempDirectory::prefix) + "-" + std::filesystem::path(root).filename().string();
    if (::symlink(root.c_str(), link.c_str()) == 0) ownerLink = link;
}

BenchTestbed::~BenchTestbed() {
    g_object_unref(bed);
    if (!ownerLink.empty()) ::unlink(ownerLink.c_str());
}

std::string BenchTestbed::RootDirectory() const {
    gchar* root = umockdev_testbed_get_root_dir(bed);
    std::string path = root;
    g_free(root);
    return path;
}

void BenchTestbed::AddDevice(const std::string& record) {
    GError* error = nullptr;
    umockdev_testbed_add_from_string(bed, record.c_str(), &error);
    ThrowOnGError(error, "adding a bench device");
}

void BenchTestbed::RemoveDevice(const std::string& devicePath, const std::string& nodePath) {
    std::string sysPath = "/sys" + devicePath;
    umockdev_testbed_remove_device(bed, sysPath.c_str());
    // umockdev leaves the node behind; without it the path falls through to the machine again.
    std::error_code ignored;
    std::filesystem::remove(RootDirectory() + nodePath, ignored);
}

void BenchTestbed::AddEmptyDirectory(const std::string& path) {
    std::filesystem::create_directories(RootDirectory() + path);
}
