#include "tests/bench/BenchTestbed.h"

#include <filesystem>
#include <umockdev.h>

#include "tests/bench/BenchGlib.h"

BenchTestbed::BenchTestbed() : bed(umockdev_testbed_new()) {
    // umockdev can tell only once a bed exists whether its preload library redirects access.
    if (umockdev_in_mock_environment()) return;
    g_object_unref(bed);
    throw std::runtime_error("the test bench needs LD_PRELOAD=libumockdev-preload.so.0 (umockdev-wrapper)");
}

BenchTestbed::~BenchTestbed() { g_object_unref(bed); }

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
