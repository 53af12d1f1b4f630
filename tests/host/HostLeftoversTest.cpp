// What a host that was killed leaves, and what the next one does with it; and a file size
// limit, which ends a write instead of the host.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/harness/EndedProcess.h"
#include "tests/harness/PrivateMedia.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/harness/HostProcess.h"
#include "tests/harness/HostTerminal.h"

namespace {

bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The entries of /tmp that a process's bench keeps there.
std::vector<std::string> BenchEntriesOf(pid_t process) {
    std::vector<std::string> entries;
    std::string prefix = std::string(TempDirectory::prefix) + std::to_string(process) + "-";
    for (const std::string& name : FileNames("/tmp"))
        if (name.rfind(prefix, 0) == 0) entries.push_back("/tmp/" + name);
    return entries;
}

// Killed at a prompt, the host leaves its simulated bench in /tmp: its directories and the
// umockdev bed its link names. The next host on the simulated bench removes them.
TEST(HostLeftovers, AKilledHostsSimulatedBenchGoesAtTheNextStart) {
    PrivateMedia media;
    pid_t killed = -1;
    std::vector<std::string> left;
    std::string bed;
    {
        HostTerminal terminal({"--simulate", "--media", media.Path(), "run", "intspk0", "continuousToneTest"});
        ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
        killed = terminal.Pid();
        left = BenchEntriesOf(killed);
        for (const std::string& entry : left) {
            char target[4096];
            ssize_t length = ::readlink(entry.c_str(), target, sizeof target - 1);
            if (length > 0) bed.assign(target, static_cast<std::size_t>(length));
        }
        ASSERT_GE(left.size(), 3u) << "the bench's directories and the link to its bed";
        ASSERT_FALSE(bed.empty()) << "a link names the umockdev bed";
        ASSERT_TRUE(Exists(bed));
    }  // SIGKILL: nothing of the host runs after it, so what it had is left.
    // Not checked again here: a host that other tests start at the same time may already have
    // removed it, which is what this test asks of the next host anyway.
    HostRun next = RunHost({"--simulate", "version"});
    EXPECT_EQ(next.status, 0) << next.err;
    for (const std::string& entry : left) EXPECT_FALSE(Exists(entry)) << entry;
    EXPECT_FALSE(Exists(bed)) << "the killed host's umockdev bed";
}

// A recorder killed before its rename leaves its hidden temporary in the working directory:
// the next recording there removes it, and leaves a live recorder's alone.
TEST(HostLeftovers, ARecordersUnfinishedFileGoesAtTheNextRecording) {
    PrivateMedia media;
    std::string dead = media.Path() + "/.tempfile.wav." + std::to_string(EndedProcessId()) + ".Xy12Zw";
    std::string live = media.Path() + "/.tempfile.wav." + std::to_string(::getpid()) + ".Xy12Zw";
    for (const std::string& path : {dead, live}) std::ofstream(path) << "half a recording";
    HostRun run = RunHost({"--simulate", "--media", media.Path(), "run", "Audio0", "waveRecordTest", "--answer", "1",
                           "--answer", "1", "--answer", "1"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_FALSE(Exists(dead));
    EXPECT_TRUE(Exists(live));
}

// Under `ulimit -f 0` every write to a file raises SIGXFSZ; ignored, the save fails with "File
// too large", which the debug output says, and the host ends as usual.
TEST(HostLeftovers, AFileSizeLimitEndsTheSaveNotTheHost) {
    TempDirectory place;
    std::string file = place.Path() + "/rodadev.dat";
    HostInvocation invocation;
    invocation.program = "/bin/sh";
    invocation.arguments = {
        "-c", "ulimit -f 0 && exec \"$0\" \"$@\"", HostProgramPath(), "--persist", file, "--debug", "version"};
    HostRun run = RunHost(invocation);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.err, {"could not save the component to " + file, "File too large"})) << run.err;
    EXPECT_EQ(FileNames(place.Path()), std::vector<std::string>{}) << "nothing half-written is left";
}

// A report cut short by a full disk (here a file size limit of one block) would look like a
// whole one to whoever opens it: the host removes what it had written of it, and says so.
TEST(HostLeftovers, AReportThatCannotBeWrittenWholeIsRemoved) {
    for (const char* option : {"--report", "--junit", "--json"}) {
        PrivateMedia media;
        TempDirectory place;
        std::string file = place.Path() + "/report";
        HostInvocation invocation;
        invocation.program = "/bin/sh";
        invocation.arguments = {"-c",
                                "ulimit -f 1 && exec \"$0\" \"$@\"",
                                HostProgramPath(),
                                "--simulate",
                                "--media",
                                media.Path(),
                                "--loop",
                                "4",
                                "run",
                                "Audio0",
                                "wavePlayTest",
                                "--answer",
                                "1",
                                "--answer",
                                "1",
                                option,
                                file};
        HostRun run = RunHost(invocation);
        EXPECT_EQ(run.status, 1) << option << "\n" << run.out << run.err;
        EXPECT_TRUE(HasLineWith(run.err, {"cannot write " + file, "File too large", "removed"})) << option << run.err;
        EXPECT_EQ(FileNames(place.Path()), std::vector<std::string>{}) << option;
    }
}

}  // namespace
