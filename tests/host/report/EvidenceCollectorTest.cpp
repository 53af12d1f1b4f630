// Taking the component's recordings at the events that follow them, as a run makes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/report/EvidenceCollector.h"
#include "host/report/EvidenceFiles.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::Update;

// The device and test names become the first two parts of a kept file's name, as in
// Audio0-frequencyResponseTest-1-1-1.wav, so changing them here breaks the names written out
// below.
const RunSubject subject{"vudozeraze.so", "Audio0", "Audio device 1", "frequencyResponseTest",
                         "Frequency response test"};

// The collector watches the working directory, where the component records.
class EvidenceCollectorTest : public ::testing::Test {
protected:
    // The recording's name is relative, so the move into the work directory has to come before a
    // collector or Record is used. The working directory belongs to the whole process: tests of
    // this fixture cannot share a process in parallel threads.
    void SetUp() override {
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(work.Path().c_str()), 0);
    }
    // Runs before the fixture's members are destroyed, so the process has left the work directory
    // by the time its TempDirectory goes.
    void TearDown() override { EXPECT_EQ(chdir(previous), 0); }

    // A recording of `frequency` written where the component writes it, in place or by rename.
    std::string Record(unsigned frequency, bool byRename) {
        // Writing in place changes the existing file, while a rename puts a new file at its name
        // in one step; the collector has to notice both. The bytes are read back so that a test
        // can compare them with what was kept.
        std::string target = byRename ? "next-recording.wav" : EvidenceCollector::recordingFile;
        reportsamples::Synthesize(work.Path() + "/" + target, 1, 8, "0.2 sine " + std::to_string(frequency));
        if (byRename) {
            EXPECT_EQ(std::rename(target.c_str(), EvidenceCollector::recordingFile), 0);
        }
        return reportsamples::ReadBytes(EvidenceCollector::recordingFile);
    }

    TempDirectory work;
    TempDirectory keep;
    char previous[4096] = {};
};

TEST_F(EvidenceCollectorTest, KeepsEachRecordingUnderItsLoopTryAndNumber) {
    EvidenceCollector collector(subject, {{"extFreq", "1"}}, keep.Path());
    collector.BeginRun(1);
    // An event with an empty caption and no recording before it: it must not use up a number, as
    // the first kept file below still ends in 1.
    collector.Seen(Update(subject.test, 0, ""), "");
    // The caption tells the tries apart. When it grows from one level to two, the try goes on and
    // the last number rises to 2; when it falls back to one level, a new try begins, so the third
    // name ends in 2-1.
    const struct {
        const char* caption;
        unsigned frequency;
        bool byRename;
        const char* name;
    } steps[] = {
        {"dB: 80.00 ..  ", 1000, false, "Audio0-frequencyResponseTest-1-1-1.wav"},
        {"dB: 80.00 ..  40.00 ..  ", 2500, true, "Audio0-frequencyResponseTest-1-1-2.wav"},
        {"dB: 80.00 ..  ", 1000, false, "Audio0-frequencyResponseTest-1-2-1.wav"},
    };
    std::vector<std::string> expectedPaths;
    for (const auto& step : steps) {
        std::string bytes = Record(step.frequency, step.byRename);
        // The event comes after the recording it belongs to. The copy must exist as soon as this
        // returns, because the next step overwrites the component's file.
        collector.Seen(Update(subject.test, 0, step.caption), "");
        std::string kept = keep.Path() + "/" + step.name;
        EXPECT_EQ(reportsamples::ReadBytes(kept), bytes) << step.name;
        expectedPaths.push_back(kept);
    }
    collector.EndRun();
    EXPECT_EQ(collector.KeptPaths(1), expectedPaths);
    const std::vector<KeptRecording>& recordings = collector.Journals().at(0).Recordings();
    ASSERT_EQ(recordings.size(), 3u);
    EXPECT_EQ(recordings[1].tone, 2500u);
    EXPECT_EQ(recordings[2].tryNumber, 2);
    EXPECT_TRUE(collector.Journals()[0].Problems().empty());
}

TEST_F(EvidenceCollectorTest, LeavesTheComponentsFileAsItWas) {
    EvidenceCollector collector(subject, {}, keep.Path());
    collector.BeginRun(1);
    std::string bytes = Record(1000, false);
    struct stat before {};
    ASSERT_EQ(stat(EvidenceCollector::recordingFile, &before), 0);
    collector.Seen(Update(subject.test, 0, "dB: 80.00 ..  "), "");
    collector.EndRun();
    struct stat after {};
    ASSERT_EQ(stat(EvidenceCollector::recordingFile, &after), 0);
    // The same inode shows that the file was not moved away or replaced, and the same size and
    // time that it was not written to. The access time is left out, as reading may change it.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(reportsamples::ReadBytes(EvidenceCollector::recordingFile), bytes);
}

TEST_F(EvidenceCollectorTest, OnlyRecordingsOfTheRunCount) {
    // Written before the collector exists, so the later event must not claim it, even though its
    // caption announces a level.
    Record(1000, false);  // left by an earlier program
    EvidenceCollector collector(subject, {}, keep.Path());
    collector.BeginRun(1);
    collector.Seen(Update(subject.test, 0, "dB: 80.00 ..  "), "");
    // Reading the file (as a player does) is no recording either.
    reportsamples::ReadBytes(EvidenceCollector::recordingFile);
    collector.EndRun();
    EXPECT_TRUE(collector.KeptPaths(1).empty());
    EXPECT_TRUE(collector.Journals().at(0).Recordings().empty());
}

TEST_F(EvidenceCollectorTest, SaysWhenRecordingsWereOverwrittenUnseen) {
    EvidenceCollector collector(subject, {}, keep.Path());
    collector.BeginRun(2);
    Record(1000, false);
    // No event comes between the two recordings, so the first one's bytes are gone before the
    // collector can read them. It still counts: the survivor is number 2 of try 1 in run 2, and
    // the journal reports the loss.
    std::string last = Record(2500, true);
    // Ending the run takes up a recording that no event has followed.
    collector.EndRun();
    const RunJournal& journal = collector.Journals().at(0);
    ASSERT_EQ(journal.Recordings().size(), 1u);
    EXPECT_EQ(journal.Recordings()[0].fileName, "Audio0-frequencyResponseTest-2-1-2.wav");
    EXPECT_EQ(journal.Recordings()[0].bytes, last);
    ASSERT_EQ(journal.Problems().size(), 1u);
    EXPECT_NE(journal.Problems()[0].find("overwritten"), std::string::npos);
}

TEST_F(EvidenceCollectorTest, WithoutAKeepDirectoryRecordingsAreHeldForTheReportOnly) {
    // An empty path means that no copies are made: the bytes stay in the journal and the path of
    // the recording stays empty.
    EvidenceCollector collector(subject, {}, "");
    collector.BeginRun(1);
    std::string bytes = Record(1000, false);
    collector.EndRun();
    EXPECT_TRUE(collector.KeptPaths(1).empty());
    ASSERT_EQ(collector.Journals().at(0).Recordings().size(), 1u);
    EXPECT_EQ(collector.Journals()[0].Recordings()[0].bytes, bytes);
    EXPECT_TRUE(collector.Journals()[0].Recordings()[0].path.empty());
}

TEST_F(EvidenceCollectorTest, AKeepDirectoryThatCannotBeMadeIsAnError) {
    reportsamples::WriteBytes(work.Path() + "/plain", "a file, not a directory");
    // A directory cannot be made below a plain file, whoever asks, so this fails for root too,
    // where missing permissions would not.
    EXPECT_THROW(EvidenceCollector(subject, {}, work.Path() + "/plain/keep"), std::runtime_error);
}

// Files there already would mix another run's recordings with this run's, or stand at the
// names this run writes.
TEST_F(EvidenceCollectorTest, AKeepDirectoryThatHoldsAnythingIsRefused) {
    const struct {
        const char* what;
        void (*place)(const std::string& directory);
    } holdings[] = {
        {"an earlier run's recording",
         [](const std::string& d) { reportsamples::WriteBytes(d + "/Audio0-frequencyResponseTest-1-1-1.wav", "old"); }},
        {"a hidden file", [](const std::string& d) { reportsamples::WriteBytes(d + "/.hidden", ""); }},
        {"a link", [](const std::string& d) { EXPECT_EQ(::symlink("/etc/passwd", (d + "/x.wav").c_str()), 0); }},
        {"a directory", [](const std::string& d) { EXPECT_EQ(::mkdir((d + "/inner").c_str(), 0700), 0); }},
    };
    for (const auto& holding : holdings) {
        TempDirectory full;
        holding.place(full.Path());
        try {
            // The constructor has to throw, so the next line is reached only when the directory
            // was accepted. An exception of another type leaves the handler aside and fails the
            // test.
            EvidenceCollector collector(subject, {}, full.Path());
            ADD_FAILURE() << "a directory with " << holding.what << " was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("holds files already"), std::string::npos) << error.what();
        }
    }
    EXPECT_NO_THROW(EvidenceCollector(subject, {}, keep.Path())) << "an empty one is taken";
}

// A link planted at the name a kept recording gets, once the run has begun: the copy is not
// written through it, and the recording is still held for the report.
TEST_F(EvidenceCollectorTest, AKeptCopyIsNeverWrittenThroughAPlantedLink) {
    std::string victim = work.Path() + "/victim";
    reportsamples::WriteBytes(victim, "somebody's file");
    EvidenceCollector collector(subject, {}, keep.Path());
    std::string name = keep.Path() + "/Audio0-frequencyResponseTest-1-1-1.wav";
    // Planted after the constructor, which would refuse a directory that is not empty, and before
    // the recording is taken.
    ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
    collector.BeginRun(1);
    std::string bytes = Record(1000, false);
    collector.EndRun();
    EXPECT_EQ(reportsamples::ReadBytes(victim), "somebody's file");
    EXPECT_TRUE(collector.KeptPaths(1).empty());
    const RunJournal& journal = collector.Journals().at(0);
    ASSERT_EQ(journal.Recordings().size(), 1u);
    EXPECT_EQ(journal.Recordings()[0].bytes, bytes);
    ASSERT_EQ(journal.Problems().size(), 1u);
    // File exists is the system's text for EEXIST: creating the copy fails on a name already
    // present instead of following the link there.
    EXPECT_NE(journal.Problems()[0].find("cannot write " + name + ": File exists"), std::string::npos)
        << journal.Problems()[0];
}

// What another process may put at the recording file's name, renamed into place as a
// recorder finishes its file: the host takes none of it, and says why.
struct Planted {
    // Also serves as the test's name, so it may hold only letters, digits and underscores.
    const char* what;
    const char* reason;
    // Makes the thing at `path`, beside a secret file only its owner may read.
    void (*make)(const std::string& path, const std::string& secret);
};

void PrintTo(const Planted& planted, std::ostream* out) { *out << planted.what; }

const Planted planted[] = {
    {"LinkToASecret", "it is a link",
     [](const std::string& path, const std::string& secret) { ASSERT_EQ(::symlink(secret.c_str(), path.c_str()), 0); }},
    {"LinkToEndlessBytes", "it is a link",
     [](const std::string& path, const std::string&) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
    {"Fifo", "it is no regular file",
     [](const std::string& path, const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    {"HardLinkToASecret", "it has other names",
     [](const std::string& path, const std::string& secret) { ASSERT_EQ(::link(secret.c_str(), path.c_str()), 0); }},
    {"AnotherUsersFile", "it belongs to user 65534",
     [](const std::string& path, const std::string&) {
         reportsamples::Synthesize(path, 1, 8, "0.2 sine 1000");
         // As root (as these tests run) the file is given away; as anyone else it cannot be.
         if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
         ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
     }},
    {"HugeFile", "larger than any recording",
     [](const std::string& path, const std::string&) {
         reportsamples::Synthesize(path, 1, 8, "0.2 sine 1000");
         // Lengthens a real recording to one byte over the limit, so its size is the only thing
         // wrong with it.
         ASSERT_EQ(::truncate(path.c_str(), evidencefiles::maxRecordingBytes + 1), 0);
     }},
};

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in Test a second time.
class PlantedRecording : public EvidenceCollectorTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedRecording, IsNotTaken) {
    std::string secret = work.Path() + "/secret";
    reportsamples::WriteBytes(secret, "the owner's secret");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    EvidenceCollector collector(subject, {}, keep.Path());
    collector.BeginRun(1);
    GetParam().make(work.Path() + "/planted.wav", secret);
    if (IsSkipped()) return;
    // Renaming moves a link itself and not the file it points to, so each thing arrives unchanged
    // at the recording's name.
    ASSERT_EQ(std::rename("planted.wav", EvidenceCollector::recordingFile), 0);
    collector.Seen(Update(subject.test, 0, "dB: 80.00 ..  "), "");
    collector.EndRun();
    EXPECT_TRUE(FileNames(keep.Path()).empty()) << "nothing is kept";
    const RunJournal& journal = collector.Journals().at(0);
    // The journal must stay empty as well as the directory, or the secret's bytes would reach the
    // report.
    EXPECT_TRUE(journal.Recordings().empty());
    // Both the event and the end of the run may meet the planted thing, yet it is to be reported
    // once.
    ASSERT_EQ(journal.Problems().size(), 1u);
    EXPECT_NE(journal.Problems()[0].find("no recording of this run"), std::string::npos) << journal.Problems()[0];
    EXPECT_NE(journal.Problems()[0].find(GetParam().reason), std::string::npos) << journal.Problems()[0];
}

INSTANTIATE_TEST_SUITE_P(Things, PlantedRecording, ::testing::ValuesIn(planted),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
