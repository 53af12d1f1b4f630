// rodadev-host's run command on the simulated bench, as a script or CI job drives it: scripted
// answers, the exit status of each ending, the JUnit and JSON reports, and the bench log of
// what the simulated hardware saw.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "tests/harness/PrivateMedia.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/boundary/LoadScale.h"
#include "tests/harness/HostProcess.h"
#include "tests/harness/HostTerminal.h"
#include "tests/host/report/ReportSamples.h"

namespace {

using reportsamples::ReadText;

// Runs the host as a separate process and judges it by its exit status, its two output streams and
// the files it leaves. The table's rows feed one parameterized test, which checks how a run ends;
// the tests after it each look at one behavior, such as retries, loops, reports, saved devices or
// two hosts at once. RunHost gives back a finished run, while HostTerminal holds a host at its
// prompt so that a second one can meet it. Across these tests status 0 stands for success, 1 for a
// failed test or an error reply, and 2 for a canceled or refused run.
struct RunCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Put after --simulate, so options of the bench such as --bench-fault come before the run
    // command here.
    std::vector<std::string> arguments;
    // Typed on standard input after the scripted answers run out.
    std::string input;
    int status;
    // The word expected between "result: " and the test time.
    std::string state;
    // Looked for after "error: " in the output; empty means that no error line may appear at all.
    std::string error;
};

// GoogleTest prints a parameter through this operator; without it a failing row would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const RunCase& run) { return out << run.name; }

// wavePlayTest takes two answers a try: ready, then heard. PassesOnTheRetry therefore gives four:
// 1 and 2 fail the first try, 1 and 1 pass the second. Rows meant to fail on an answer pass
// --retries 0, as another try would ask again. Choosing Cancel, answer 3, is a failure with status
// 1, while running out of answers is a cancel with status 2.
const RunCase runCases[] = {
    {"HeardPlayback", {"run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "1"}, "", 0, "passed", ""},
    {"DidNotHearPlayback",
     {"run", "Audio0", "wavePlayTest", "--retries", "0", "--answer", "1", "--answer", "2"},
     "",
     1,
     "failed",
     "User could not hear test tone"},
    {"OperatorChoseCancel",
     {"run", "Audio0", "wavePlayTest", "--retries", "0", "--answer", "1", "--answer", "3"},
     "",
     1,
     "failed",
     "Cancel"},
    {"AnswerTypedOnInput", {"run", "Audio0", "wavePlayTest", "--answer", "1"}, "yes\n", 0, "passed", ""},
    {"PassesOnTheRetry",
     {"run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "2", "--answer", "1", "--answer", "1"},
     "",
     0,
     "passed",
     ""},
    // Nobody there to answer: the test is canceled, never answered for.
    {"InputEndsBeforeTheAnswer", {"run", "Audio0", "wavePlayTest", "--answer", "1"}, "", 2, "canceled", ""},
    // The last question abandoned with no try left is still a cancel, not a failure.
    {"InputEndsAtTheLastQuestionWithoutRetry",
     {"run", "Audio0", "wavePlayTest", "--retries", "0", "--answer", "1"},
     "",
     2,
     "canceled",
     ""},
    {"InputEndsAtAVolumeQuestion",
     {"run", "Audio0", "mixerVolumeTest", "--retries", "0", "--answer", "1"},
     "",
     2,
     "canceled",
     ""},
    {"ScriptedAnswerIsNoChoice", {"run", "Audio0", "wavePlayTest", "--answer", "4"}, "", 2, "canceled", ""},
    {"LoopbackOnTheHealthyStation", {"run", "Audio0", "fidelityCrosstalkTest", "--retries", "0"}, "", 0, "passed", ""},
    {"LoopbackFindsAFault",
     {"--bench-fault", "dead-left", "run", "Audio0", "fidelityCrosstalkTest", "--retries", "0"},
     "",
     1,
     "failed",
     "Insufficient signal power"},
    {"MuteTestOnTheHealthyStation",
     {"run", "Audio0", "headphoneMuteLineTest", "--retries", "0", "--answer", "1"},
     "",
     0,
     "passed",
     ""},
    // The test judges the first 68 ms of its recording, all before the player sounds.
    {"MuteTestWithThePlayersStartUpGap",
     {"--bench-player-gap", "run", "Audio0", "headphoneMuteLineTest", "--retries", "0", "--answer", "1"},
     "",
     1,
     "failed",
     "Low db value"},
    {"SpeakerToneHeard",
     {"run", "intspk0", "continuousToneTest", "frequency=1000", "--answer", "1", "--answer", "1"},
     "",
     0,
     "passed",
     ""},
};

class HostRunEnding : public ::testing::TestWithParam<RunCase> {};

}  // namespace

// Each row is checked in three places that must agree: the exit status, the result line and the
// error line.
TEST_P(HostRunEnding, EndsWithItsStateAndExitStatus) {
    HostInvocation invocation;
    invocation.arguments = {"--simulate"};
    invocation.arguments.insert(invocation.arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    // With an empty input the host meets the end of its input at the first question the scripted
    // answers don't cover.
    invocation.input = GetParam().input;
    HostRun run = RunHost(invocation);
    // Stops here on a timeout, since the status and output of a run cut short say nothing about
    // how it would have ended.
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    // The text after the state is matched too, so the state has to be the whole word and not just
    // the start of a longer one.
    EXPECT_TRUE(HasLineWith(run.out, {"result: " + GetParam().state + "  (test time "})) << run.out;
    if (GetParam().error.empty())
        EXPECT_FALSE(HasLineWith(run.out, {"error: "})) << run.out;
    else
        EXPECT_TRUE(HasLineWith(run.out, {"error: " + GetParam().error})) << run.out;
}

// The generator names each test after its row, as in
// Cases/HostRunEnding.EndsWithItsStateAndExitStatus/HeardPlayback, so a single row can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, HostRunEnding, ::testing::ValuesIn(runCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The output goes to the test and not to a terminal, so whatever is shown must stand as lines that
// a log can keep.
TEST(HostRun, ShowsPromptsEventsAndProgressAsPlainLinesWhenNotATerminal) {
    HostRun run = RunHost({"--simulate", "run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"running wavePlayTest (Wave play test) on Audio0 (Audio device 1)"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"* Test Started: Audio device 1 - Wave play test"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"? Did you hear the waveform playback?"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"    3) Cancel"})) << run.out;
    // A scripted answer is echoed with its choice's label, so the log shows what was answered as
    // well as what was asked.
    EXPECT_TRUE(HasLineWith(run.out, {"answer (1-3): 1 (Yes)"})) << run.out;
    // The percentage is padded to three places, hence two blanks before 25% and one before 100%.
    for (const char* percent : {"progress  25%", "progress  50%", "progress  75%", "progress 100%"})
        EXPECT_TRUE(HasLineWith(run.out, {percent})) << run.out;
    // A carriage return is what a progress line redrawn in place would leave in the output.
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "no redrawing outside a terminal";
    // Compared whole: a passing run may not put even a warning on standard error.
    EXPECT_EQ(run.err, "");
}

namespace {

// Counts by searching again from one character past each match, so overlapping matches count as
// well: "aa" is found twice in "aaa". An empty part still ends, giving the text's length plus one.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::string::size_type at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(HostRun, ShowsEachQuestionOnceAndWhichTryAsksIt) {
    // Answers 1 and 2 fail the first try, and 1 and 1 pass the second, so both questions are asked
    // in both tries.
    HostRun run = RunHost({"--simulate", "run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "2", "--answer",
                           "1", "--answer", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Exactly two: a question that was also printed as an event would be counted more often.
    EXPECT_EQ(Occurrences(run.out, "Are you ready to test the speaker?"), 2u) << "once a try: " << run.out;
    EXPECT_EQ(Occurrences(run.out, "Did you hear the waveform playback?"), 2u) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"? Did you hear the waveform playback?  (try 2 of 2)"})) << run.out;
    // The try number is to appear only in the host's own wording, "(try 2 of 2)", not in this
    // second form.
    EXPECT_EQ(run.out.find("(try #"), std::string::npos) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"* Test Started: Audio device 1 - Wave play test"})) << "other entries stay";
}

TEST(HostRun, SaysWhenATestWithoutQuestionsBeginsItsNextTry) {
    HostRun run = RunHost({"--simulate", "--bench-fault", "treble-loss", "run", "Audio0", "frequencyResponseTest"});
    // The fault is there in both tries, so the retry is used up and the run still fails.
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    // Finds a line that is exactly this text; a caption that merely contains it doesn't count.
    auto marked = std::find(lines.begin(), lines.end(), "try 2 of 2");
    ASSERT_NE(marked, lines.end()) << run.out;
    // The line after the mark is read next, so the mark must not be the last line.
    ASSERT_NE(marked + 1, lines.end());
    // The next line is the new try's first level, alone in its caption.
    const std::string& next = *(marked + 1);
    EXPECT_NE(next.find("dB: "), std::string::npos) << run.out;
    // The first and the last ".." are at the same place when there is just one. Levels left over
    // from the first try would add more and set the two apart.
    EXPECT_EQ(next.find(".."), next.rfind("..")) << run.out;
    // One mark for two tries: the first try isn't announced.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "try 2 of 2"), 1) << run.out;
    // With no retry there is no second try to announce, though the test fails just the same.
    HostRun once = RunHost(
        {"--simulate", "--bench-fault", "treble-loss", "run", "Audio0", "frequencyResponseTest", "--retries", "0"});
    EXPECT_EQ(once.out.find("try 2"), std::string::npos) << once.out;
}

TEST(HostRun, TriesCountTheRetriesAsked) {
    // Here the count is given as the test parameter retries=3, not with --retries. Three retries
    // and the first try make the 4 in "try 2 of 4"; the second try passes, so the last two aren't
    // needed.
    HostRun run = RunHost({"--simulate", "run", "Audio0", "wavePlayTest", "retries=3", "--answer", "1", "--answer", "2",
                           "--answer", "1", "--answer", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"? Are you ready to test the speaker?  (try 2 of 4)"})) << run.out;
}

TEST(HostRun, PrintsTheFailureDetailLineByLineAndTheProgressWithTheTonesNamed) {
    HostRun run = RunHost(
        {"--simulate", "--bench-fault", "treble-loss", "run", "Audio0", "frequencyResponseTest", "--retries", "0"});
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"detail: Simulated OSS Mixer"})) << run.out;
    // Later lines of the detail are indented by eight blanks, the width of "detail: ", so that
    // they line up under its first line.
    EXPECT_TRUE(HasLineWith(run.out, {"        measurements dB: ", " (1000 Hz) ..  ", " (2500 Hz) .."})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"        maximum difference allowed: 10dB"})) << run.out;
    EXPECT_TRUE(HasLineWith(run.out, {"progress 100%  dB: ", " (1000 Hz) ..  ", " (2500 Hz) .."}))
        << "and so does the progress";
    // No HTML line break may be left in the output, whether in the detail or in the progress.
    EXPECT_EQ(run.out.find("<br>"), std::string::npos) << run.out;
}

// The component's failure texts are its own, blanks and all ("left  channel"): the host shows
// and reports them as they came, so that a text searched for in its output is the component's.
TEST(HostRun, ShowsAndReportsTheComponentsErrorAsItCame) {
    // Holds both report files, so one run can be checked in three places: the screen, the JUnit
    // file and the JSON file.
    TempDirectory reports;
    std::string junit = reports.Path() + "/junit.xml";
    std::string json = reports.Path() + "/results.json";
    HostRun run = RunHost({"--simulate", "run", "Audio0", "mixerVolumeTest", "--retries", "0", "--answer", "1",
                           "--answer", "2", "--junit", junit, "--json", json});
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"error: No output from left  channel"})) << run.out;
    // Searches the file's raw text with the quotes included, so the two blanks must be there and
    // nothing may be added at either end.
    EXPECT_NE(ReadText(junit).find("message=\"No output from left  channel\""), std::string::npos) << ReadText(junit);
    EXPECT_NE(ReadText(json).find("\"No output from left  channel\""), std::string::npos) << ReadText(json);
}

TEST(HostRun, LoopsEndWithASummaryOfTheirVerdicts) {
    struct Row {
        // Added after --retries 0. Each loop takes two answers: the first row's pairs 1 1, 1 2 and
        // 1 1 give two passes and one failure.
        std::vector<std::string> arguments;
        // The start of the summary line. "3 of 4 runs" is the form for loops that ended early: the
        // canceled third run is counted, the fourth never starts.
        std::string summary;
    };
    const Row rows[] = {
        {{"--loop", "3", "--answer", "1", "--answer", "1", "--answer", "1", "--answer", "2", "--answer", "1",
          "--answer", "1"},
         "summary: 3 runs: 2 passed, 1 failed, 0 canceled or blocked  (total time "},
        // The third run gets no answer and is canceled, which ends the loops.
        {{"--loop", "4", "--answer", "1", "--answer", "1", "--answer", "1", "--answer", "2"},
         "summary: 3 of 4 runs: 1 passed, 1 failed, 1 canceled or blocked  (total time "},
    };
    for (const Row& row : rows) {
        // Without --retries 0 the answer 2 would start another try, which would use up the next
        // loop's answers.
        std::vector<std::string> arguments = {"--simulate", "run", "Audio0", "wavePlayTest", "--retries", "0"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        HostRun run = RunHost(arguments);
        EXPECT_TRUE(HasLineWith(run.out, {row.summary, " s)"})) << run.out;
        // Equal positions mean a single summary; the check above has already shown that there is
        // one, as two failed searches would be equal too.
        EXPECT_EQ(run.out.rfind("summary: "), run.out.find("summary: ")) << "one summary, at the end";
    }
    HostRun single = RunHost({"--simulate", "run", "Audio0", "fidelityCrosstalkTest"});
    EXPECT_EQ(single.out.find("summary: "), std::string::npos) << "a single run is its own summary";
}

// The simulated bench noted every mixer write, port access, DSP request and recording for a log
// nobody had asked for, some 4 KiB a loop of this test; without --bench-log it keeps none, and
// a run of 440 loops holds about what one of 40 does. (The bound is loose: what the host must
// keep of each loop for its summary and reports is small, and the allocator rounds.)
TEST(HostRun, ALongLoopHoldsNoMoreMemoryThanAShortOne) {
    // A sanitizer keeps freed memory aside (AddressSanitizer's quarantine) and valgrind its own:
    // there the resident figure says nothing of what the host holds, and the loops take minutes.
    if (InstrumentedRun()) GTEST_SKIP() << "resident memory is the plain build's to measure";
    // Ends in --loop so that each copy needs only its count added.
    const std::vector<std::string> loop = {"--simulate", "run", "Audio0", "frequencyResponseTest", "--loop"};
    std::vector<std::string> shortLoop = loop, longLoop = loop;
    shortLoop.push_back("40");
    longLoop.push_back("440");
    HostInvocation invocation;
    // Five minutes for each of the two runs, as 440 loops take far longer than an ordinary run.
    invocation.limit = std::chrono::milliseconds(300000);
    invocation.arguments = shortLoop;
    HostRun shortRun = RunHost(invocation);
    invocation.arguments = longLoop;
    HostRun longRun = RunHost(invocation);
    ASSERT_EQ(shortRun.status, 0) << shortRun.err;
    ASSERT_EQ(longRun.status, 0) << longRun.err;
    // A figure of zero would mean that nothing was measured, and the comparison below would then
    // prove nothing.
    ASSERT_GT(shortRun.peakResidentKib, 0);
    // The short run's peak takes out what the host needs at any length, leaving the cost of 400
    // loops. 1024 KiB is about 2.5 KiB a loop, while a log of 4 KiB a loop would add some 1600 KiB
    // and fail.
    EXPECT_LT(longRun.peakResidentKib - shortRun.peakResidentKib, 1024)
        << "KiB more for 400 more loops: " << shortRun.peakResidentKib << " KiB, then " << longRun.peakResidentKib;
}

TEST(HostRun, XmlPrintsTheComponentsResultAlone) {
    HostRun run = RunHost({"--simulate", "--xml", "run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    // All of standard output is given to the parser, so that a script can do the same without
    // picking out the XML first.
    XmlObject result(run.out);
    EXPECT_EQ(result.GetTag(), "testResult");
    EXPECT_EQ(result.GetAttributeValue("currentState"), "passed");
    EXPECT_TRUE(HasLineWith(run.err, {"result: passed"})) << "the summary moves to standard error\n" << run.err;
}

TEST(HostRun, LoopsRunTheTestAgainWithTheirNumber) {
    TempDirectory reports;
    std::string json = reports.Path() + "/result.json";
    // The fault fails every loop, and all three are still run: a failure doesn't end the loops as
    // a cancel does.
    HostRun run = RunHost({"--simulate", "--bench-fault", "dead-right", "run", "Audio0", "fidelityCrosstalkTest",
                           "--retries", "0", "--loop", "3", "--json", json});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(HasLineWith(run.out, {"on Audio0 (Audio device 1), loop 3 of 3"})) << run.out;
    std::string text = ReadText(json);
    // The comma closes the number, so that "loop": 1 can't be matched by a number that merely
    // begins with 1.
    for (const char* loop : {"\"loop\": 1,", "\"loop\": 2,", "\"loop\": 3,"})
        EXPECT_NE(text.find(loop), std::string::npos) << text;
}

// Two host processes that share nothing but the file: the first identifies and saves, the second
// loads and runs a test on Audio0.
TEST(HostPersistence, SavesTheIdentifiedDevicesForTheNextRun) {
    TempDirectory directory;
    std::string file = directory.Path() + "/component.bin";
    HostRun identify = RunHost({"--simulate", "--persist", file, "identify", "--brief"});
    ASSERT_EQ(identify.status, 0) << identify.err;
    // No identification this time: the device can only come from the file.
    HostRun send = RunHost({"--simulate", "--persist", file, "--answer", "1", "--answer", "1", "send",
                            "<runTest device=\"Audio0\" test=\"wavePlayTest\" component=\"vudozeraze.so\"/>"});
    ASSERT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(XmlObject(send.out).GetAttributeValue("currentState"), "passed") << send.out;
}

TEST(HostPersistence, ADamagedFileIsMovedAsideWithAWarningAndSavedAfresh) {
    TempDirectory directory;
    std::string file = directory.WriteFile("component.bin", "not a saved component");
    HostRun identify = RunHost({"--simulate", "--persist", file, "identify", "--brief"});
    ASSERT_EQ(identify.status, 0) << identify.err;
    // The warning must name both the file and where it went, so that the user can find the old
    // contents.
    EXPECT_TRUE(HasLineWith(identify.err, {"rodadev-host: warning: " + file + " does not hold a component",
                                           "moved to " + file + ".damaged"}))
        << identify.err;
    // The file is moved with its contents intact, not emptied or rewritten.
    EXPECT_EQ(ReadText(file + ".damaged"), "not a saved component");
    // The fresh component's save reads back: the device is known without identifying again.
    HostRun send = RunHost({"--simulate", "--persist", file, "--answer", "1", "--answer", "1", "send",
                            "<runTest device=\"Audio0\" test=\"wavePlayTest\" component=\"vudozeraze.so\"/>"});
    ASSERT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(XmlObject(send.out).GetAttributeValue("currentState"), "passed") << send.out;
    // A warning here would mean that the damaged file was still in place or that the new save
    // couldn't be read.
    EXPECT_FALSE(HasLineWith(send.err, {"warning:"})) << send.err;
}

// Its ".damaged" name taken by a directory, the damaged file cannot be moved aside: the host
// warns, and the file is still there as it was when the host has ended.
TEST(HostPersistence, ADamagedFileThatCannotBeMovedAsideIsKeptWithAWarning) {
    TempDirectory directory;
    std::string file = directory.WriteFile("component.bin", "not a saved component");
    // A file can't be renamed onto a directory, so this makes the move fail whatever rights the
    // test runs with.
    ASSERT_EQ(::mkdir((file + ".damaged").c_str(), 0700), 0);
    // Both commands use the same file in turn, so the second also shows that the first left it
    // damaged and in place. identify matters most, as it finds devices that would otherwise be
    // saved.
    for (const char* command : {"version", "identify"}) {
        HostRun run = RunHost({"--simulate", "--persist", file, command});
        // Not being able to save is only a warning; the command itself still succeeds.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(HasLineWith(run.err, {"rodadev-host: warning: " + file + " does not hold a component",
                                          "could not be moved aside; it is kept as it was and not saved over"}))
            << command << ": " << run.err;
        EXPECT_EQ(ReadText(file), "not a saved component") << command;
    }
}

TEST(HostPersistence, RelativePathsAreTakenFromWhereTheHostStarted) {
    TempDirectory start;
    TempDirectory media;
    HostInvocation invocation;
    // The persist path is relative while the media path is absolute, so the two directories can be
    // told apart by where component.bin turns up.
    invocation.arguments = {"--simulate", "--media", media.Path(), "--persist", "component.bin", "identify", "--brief"};
    invocation.directory = start.Path();
    HostRun run = RunHost(invocation);
    ASSERT_EQ(run.status, 0) << run.err;
    // The word struct is needed, because the function stat has the same name and would hide the
    // type.
    struct stat status {};
    EXPECT_EQ(stat((start.Path() + "/component.bin").c_str(), &status), 0) << "saved where the host was started";
    EXPECT_NE(stat((media.Path() + "/component.bin").c_str(), &status), 0) << "not in the media directory it ran in";
}

TEST(HostSend, PrintsEachRawReplyAndFailsWhenOneIsAnError) {
    // The second command is in capitals and must be answered like the first: command names are
    // matched without regard to case.
    HostRun good = RunHost({"send", "<getDiagVersion/>", "<GETDIAGVERSION/>"});
    ASSERT_EQ(good.status, 0) << good.err;
    // Must hold before the second line is read below, since indexing past the end of a vector is
    // undefined.
    ASSERT_EQ(Lines(good.out).size(), 2u) << good.out;
    EXPECT_EQ(XmlObject(Lines(good.out)[1]).GetTag(), "diagVersion");
    HostRun bad = RunHost({"send", "<getDiagVersion/>", "<reboot/>"});
    EXPECT_EQ(bad.status, 1);
    // The good first reply is still printed, so the error is the second line. at() throws if that
    // line is missing, which GoogleTest reports as a failure.
    EXPECT_EQ(XmlObject(Lines(bad.out).at(1)).GetAttributeValue("description"), "Invalid Command") << bad.out;
}

// Two hosts running tests in one directory would take each other's recordings: the second is
// refused while the first runs, and nothing else is.
TEST(HostRun, ASecondHostRunningTestsInTheSameDirectoryIsRefused) {
    PrivateMedia media;
    // Used twice: refused while the first host runs, and passing unchanged once it has ended.
    const std::vector<std::string> run = {"--simulate",   "--media",  media.Path(), "run",      "Audio0",
                                          "wavePlayTest", "--answer", "1",          "--answer", "1"};
    {
        HostTerminal first({"--simulate", "--media", media.Path(), "run", "intspk0", "continuousToneTest"});
        // Waits for the prompt so that the first host is surely in its test before the second
        // starts; otherwise the order would be left to chance.
        ASSERT_TRUE(first.WaitFor("answer (Enter = 1): ")) << first.Output();
        // send is refused as well, even with a command that runs no test, since a command sent may
        // be one that does.
        for (const char* command : {"run", "send"}) {
            std::vector<std::string> arguments = run;
            if (std::string(command) == "send") arguments = {"--simulate", "--media", media.Path(), "send", "<id/>"};
            HostRun second = RunHost(arguments);
            EXPECT_EQ(second.status, 2) << command << ": " << second.out << second.err;
            EXPECT_TRUE(HasLineWith(
                second.err, {"rodadev-host: another rodadev-host runs tests in " + media.Path(), "--media DIR"}))
                << second.err;
            // The refusal comes before the test is announced, so the second host never began it.
            EXPECT_EQ(second.out.find("running"), std::string::npos) << second.out;
        }
        HostRun listing = RunHost({"--simulate", "--media", media.Path(), "identify", "--brief"});
        EXPECT_EQ(listing.status, 0) << "a listing records nothing: " << listing.err;
    }  // the first host ends
    // The same arguments now pass, which shows that the directory is free again once the first
    // host is gone.
    HostRun after = RunHost(run);
    EXPECT_EQ(after.status, 0) << after.out << after.err;
}
