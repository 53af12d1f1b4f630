#include "audio/hardware/alsa/AlsaPluginLibraries.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#include "simulator/machine/BenchPaths.h"

namespace {

const std::string unloadable = BinaryDirectory() + "/librodadev_unloadable.so";

bool Loaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

}  // namespace

// A library that was loaded before the call is not the call's: it unloads when closed, and a
// library that a call loads and still holds when it returns stays loaded after it is closed.
TEST(AlsaPluginLibraries, KeepsWhatACallLoadedAndLeavesWhatWasLoadedBefore) {
    if (Loaded(unloadable)) GTEST_SKIP() << "kept by an earlier test of this process";

    void* before = ::dlopen(unloadable.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(before, nullptr) << ::dlerror();
    AlsaPluginLibraries::KeepWhatLoads([] {});
    ::dlclose(before);
    EXPECT_FALSE(Loaded(unloadable)) << "loaded before the call, yet kept";

    const int keptBefore = AlsaPluginLibraries::Kept();
    void* opened = nullptr;
    AlsaPluginLibraries::KeepWhatLoads([&opened] { opened = ::dlopen(unloadable.c_str(), RTLD_NOW | RTLD_LOCAL); });
    ASSERT_NE(opened, nullptr) << ::dlerror();
    ::dlclose(opened);
    EXPECT_TRUE(Loaded(unloadable)) << "loaded by the call, yet unloaded when closed";
    EXPECT_EQ(AlsaPluginLibraries::Kept(), keptBefore + 1);
}

// What a call loads and unloads again before it returns (a device opened and closed within
// one mixer operation) is not kept: it was not there to keep.
TEST(AlsaPluginLibraries, LeavesWhatTheCallItselfClosedAgain) {
    if (Loaded(unloadable)) GTEST_SKIP() << "kept by an earlier test of this process";
    const int keptBefore = AlsaPluginLibraries::Kept();
    AlsaPluginLibraries::KeepWhatLoads([] {
        void* opened = ::dlopen(unloadable.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (opened) ::dlclose(opened);
    });
    EXPECT_FALSE(Loaded(unloadable));
    EXPECT_EQ(AlsaPluginLibraries::Kept(), keptBefore);
}
