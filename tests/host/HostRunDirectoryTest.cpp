// The directory the installed host runs in, made under TMPDIR: where it goes, and that what the
// host removes when it ends is only what it made there, whatever was put in its place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/harness/InstalledHost.h"
#include "tests/harness/HostTerminal.h"

namespace {

constexpr int canceledStatus = 2;
constexpr char endOfInput[] = "\x04";
constexpr char prompt[] = "answer (Enter = 1): ";

// The host's run directories in `directory`: those named after its process.
std::vector<std::string> RunDirectoriesIn(const std::string& directory, pid_t host) {
    std::vector<std::string> found;
    std::string prefix = "rodadev-host-" + std::to_string(host) + "-";
    for (const std::string& name : FileNames(directory))
        if (name.rfind(prefix, 0) == 0) found.push_back(directory + "/" + name);
    return found;
}

HostInvocation AtAPrompt(const InstalledHost& installed, const std::string& temporary) {
    HostInvocation invocation;
    invocation.program = installed.Program();
    invocation.arguments = {"--simulate", "run", "intspk0", "continuousToneTest"};
    invocation.set = {"TMPDIR=" + temporary};
    return invocation;
}

struct TemporaryRootCase {
    const char* name;
    mode_t mode;
    bool used;
};

void PrintTo(const TemporaryRootCase& row, std::ostream* out) { *out << row.name; }

class HostTemporaryRoot : public testing::TestWithParam<TemporaryRootCase> {};

// One that others may write into without the sticky bit would let them swap the run directory
// for a link; the host leaves it for /tmp and says so.
TEST_P(HostTemporaryRoot, TakesTmpdirOnlyWhenOthersCannotRenameInIt) {
    InstalledHost installed;
    TempDirectory scratch;
    ASSERT_EQ(::chmod(scratch.Path().c_str(), GetParam().mode), 0);
    HostTerminal terminal(AtAPrompt(installed, scratch.Path()));
    ASSERT_TRUE(terminal.WaitFor(prompt)) << terminal.Output();
    EXPECT_EQ(RunDirectoriesIn(scratch.Path(), terminal.Pid()).size(), GetParam().used ? 1u : 0u);
    EXPECT_EQ(RunDirectoriesIn("/tmp", terminal.Pid()).size(), GetParam().used ? 0u : 1u);
    terminal.Type(endOfInput);
    EXPECT_EQ(terminal.Finish(), canceledStatus) << terminal.Output();
    bool warned = terminal.Output().find("warning: TMPDIR " + scratch.Path() + " is not used") != std::string::npos;
    EXPECT_EQ(warned, !GetParam().used) << terminal.Output();
    EXPECT_EQ(RunDirectoriesIn(scratch.Path(), terminal.Pid()), std::vector<std::string>{});
    EXPECT_EQ(RunDirectoriesIn("/tmp", terminal.Pid()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Modes, HostTemporaryRoot,
                         testing::Values(TemporaryRootCase{"OwnersAlone", 0700, true},
                                         TemporaryRootCase{"AllWithTheStickyBit", 01777, true},
                                         TemporaryRootCase{"AllWithoutTheStickyBit", 0777, false},
                                         TemporaryRootCase{"TheGroupWithoutTheStickyBit", 0770, false}),
                         [](const testing::TestParamInfo<TemporaryRootCase>& row) { return row.param.name; });

// A relative TMPDIR is meant from where the host started, not from the directory it runs the
// tests in: the host, and the bench's umockdev bed, take it from there and leave nothing in it.
TEST(HostRunDirectory, ARelativeTmpdirIsTakenFromWhereTheHostStarted) {
    InstalledHost installed;
    TempDirectory scratch;
    ASSERT_EQ(::mkdir((scratch.Path() + "/relative").c_str(), 0700), 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"identify"}, std::vector<std::string>{"--simulate", "identify"}}) {
        HostInvocation invocation;
        invocation.program = installed.Program();
        invocation.arguments = arguments;
        invocation.set = {"TMPDIR=relative"};
        invocation.directory = scratch.Path();
        HostRun run = RunHost(invocation);
        EXPECT_EQ(run.status, 0) << arguments.front() << "\n" << run.out << run.err;
        EXPECT_EQ(FileNames(scratch.Path() + "/relative"), std::vector<std::string>{}) << arguments.front();
        EXPECT_EQ(FileNames(scratch.Path()), std::vector<std::string>{"relative"}) << arguments.front();
    }
}

// Another renames the run directory away while the host waits at a prompt and puts a link to a
// directory of theirs in its place: the host empties the directory it made, wherever it went,
// and nothing of what the link names.
TEST(HostRunDirectory, ASwappedInLinkLeavesWhatItNamesAlone) {
    InstalledHost installed;
    TempDirectory scratch;
    std::string temporary = scratch.Path() + "/tmp";
    std::string victim = scratch.Path() + "/victim";
    std::string moved = scratch.Path() + "/moved";
    ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(victim.c_str(), 0700), 0);
    const std::vector<std::string> installedFiles = FileNames(installed.MediaDirectory());
    std::vector<std::string> kept = installedFiles;
    // The recording's name too, which a build's media directory may already hold from a run.
    if (std::find(kept.begin(), kept.end(), "tempfile.wav") == kept.end()) kept.push_back("tempfile.wav");
    for (const std::string& name : kept) std::ofstream(victim + "/" + name) << "not the host's";
    HostTerminal terminal(AtAPrompt(installed, temporary));
    ASSERT_TRUE(terminal.WaitFor(prompt)) << terminal.Output();
    std::vector<std::string> made = RunDirectoriesIn(temporary, terminal.Pid());
    ASSERT_EQ(made.size(), 1u) << terminal.Output();
    ASSERT_EQ(std::rename(made[0].c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), made[0].c_str()), 0);
    terminal.Type(endOfInput);
    EXPECT_EQ(terminal.Finish(), canceledStatus) << terminal.Output();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FileNames(victim), kept) << "the victim's files";
    EXPECT_EQ(FileNames(moved), std::vector<std::string>{}) << "the host's own links";
    EXPECT_EQ(FileNames(installed.MediaDirectory()), installedFiles) << "the installed sound files";
}

}  // namespace
