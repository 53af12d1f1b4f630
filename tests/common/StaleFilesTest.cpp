// What processes that no longer run left under names that carry their id.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/StaleFiles.h"
#include "tests/harness/EndedProcess.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// Uses lstat so that a link counts as existing even when its target is gone; the link test checks
// the two separately.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

TEST(StaleFiles, OwnNameCarriesThisProcesssId) {
    EXPECT_EQ(stalefiles::OwnName("rodadev.dat.saving."), "rodadev.dat.saving." + std::to_string(::getpid()));
}

TEST(StaleFiles, RemovesWhatDeadProcessesLeftAndNothingElse) {
    TempDirectory directory;
    std::string dead = std::to_string(EndedProcessId());
    std::string alive = std::to_string(::getppid());
    std::string own = std::to_string(::getpid());
    const std::string prefix = ".tempfile.wav.";
    const struct {
        std::string name;
        bool goes;
    } entries[] = {
        {prefix + dead + ".Ab12Cd", true},
        {prefix + dead, true},
        {prefix + dead + "-inner", true},
        {prefix + alive + ".Ab12Cd", false},
        {prefix + own + ".Ab12Cd", false},
        {prefix + "Ab12Cd", false},
        {prefix + dead + "x", false},
        {"tempfile.wav", false},
        {"other" + prefix + dead + ".Ab12Cd", false},
    };
    for (const auto& entry : entries) directory.WriteFile(entry.name, "left");
    std::string deadDirectory = directory.Path() + "/" + prefix + dead + ".dir";
    ASSERT_EQ(::mkdir(deadDirectory.c_str(), 0700), 0);
    directory.WriteFile(prefix + dead + ".dir/inside", "left");

    EXPECT_EQ(stalefiles::RemoveLeftovers(directory.Path(), prefix), 4);
    for (const auto& entry : entries) EXPECT_EQ(Exists(directory.Path() + "/" + entry.name), !entry.goes) << entry.name;
    EXPECT_FALSE(Exists(deadDirectory)) << "a directory goes with what it holds";
}

TEST(StaleFiles, ALinkGoesItselfAndWhatItNamesOnlyWhenAskedTo) {
    TempDirectory directory;
    TempDirectory elsewhere;
    std::string target = elsewhere.WriteFile("bed", "a dead process's bed");
    std::string dead = std::to_string(EndedProcessId());
    std::string kept = directory.Path() + "/run-" + dead + "-kept";
    std::string followed = directory.Path() + "/bench-" + dead + "-bed";
    // Both links name the same file outside the scanned directory. The cleanup that does not
    // follow links has to run first, since the second one removes the target.
    ASSERT_EQ(::symlink(target.c_str(), kept.c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), followed.c_str()), 0);

    stalefiles::RemoveLeftovers(directory.Path(), "run-");
    EXPECT_FALSE(Exists(kept));
    EXPECT_TRUE(Exists(target)) << "a link is no reason to remove what it names";
    stalefiles::RemoveLeftovers(directory.Path(), "bench-", true);
    EXPECT_FALSE(Exists(followed));
    EXPECT_FALSE(Exists(target));
}

TEST(StaleFiles, AnotherUsersLeftoverStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    TempDirectory directory;
    std::string path = directory.WriteFile("run-" + std::to_string(EndedProcessId()), "theirs");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // Even root, who could delete the file, must leave it because it belongs to another user.
    EXPECT_EQ(stalefiles::RemoveLeftovers(directory.Path(), "run-"), 0);
    EXPECT_TRUE(Exists(path));
}

}  // namespace
