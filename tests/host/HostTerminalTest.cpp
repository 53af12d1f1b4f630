// rodadev-host at a terminal, through a pseudo-terminal: the progress bar redrawn in place,
// prompts answered by typing, and Ctrl-C canceling the running test.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "tests/harness/HostTerminal.h"

namespace {

using std::chrono::milliseconds;

// The host's exit statuses for a run's result; --help lists the same numbers.
constexpr int passedStatus = 0;
constexpr int failedStatus = 1;
constexpr int canceledStatus = 2;
// Typed as a key and not sent as a signal: by default the terminal itself turns byte 3 into SIGINT
// for the foreground processes.
constexpr char ctrlC[] = "\x03";

}  // namespace

// Both questions are answered on the command line, so nothing is typed and Finish only has to
// collect the output.
TEST(HostTerminal, RedrawsTheProgressBarInPlace) {
    HostTerminal terminal({"--simulate", "run", "Audio0", "wavePlayTest", "--answer", "1", "--answer", "1"});
    EXPECT_EQ(terminal.Finish(), passedStatus) << terminal.Output();
    const std::string& out = terminal.Output();
    // A redraw returns to the start of the line and erases it (\r\033[K) before the new bar. The
    // bar has 24 cells, so 25% fills 6 of them, 50% fills 12 and 100% all 24.
    EXPECT_NE(out.find("\r\033[K[######..................]  25%"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\033[K[############............]  50%"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\033[K[########################] 100%"), std::string::npos) << out;
    EXPECT_EQ(out.find("progress "), std::string::npos) << "no plain progress lines on a terminal";
    EXPECT_NE(out.find("result: passed"), std::string::npos) << out;
}

// Goes through both questions of the test: the first has one choice, the second has three. At the
// second, 7 lies outside 1 to 3 and brings the question back, and the word Yes then serves in
// place of a number.
TEST(HostTerminal, TakesTypedAnswersAndAsksAgainForOneThatIsNoChoice) {
    HostTerminal terminal({"--simulate", "run", "Audio0", "wavePlayTest"});
    ASSERT_TRUE(terminal.WaitFor("? Are you ready to test the speaker?")) << terminal.Output();
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    // The Enter key sends a carriage return, which the terminal by default hands to the program as
    // a newline.
    terminal.Type("1\r");
    ASSERT_TRUE(terminal.WaitFor("    3) Cancel")) << terminal.Output();
    ASSERT_TRUE(terminal.WaitFor("answer (1-3): ")) << terminal.Output();
    terminal.Type("7\r");
    ASSERT_TRUE(terminal.WaitFor("please answer with a number from 1 to 3")) << terminal.Output();
    terminal.Type("Yes\r");
    EXPECT_EQ(terminal.Finish(), passedStatus) << terminal.Output();
    EXPECT_NE(terminal.Output().find("result: passed"), std::string::npos) << terminal.Output();
}

// An empty line means 1 only where 1 is the sole choice. With three choices there is no default,
// so the same key gets the request for a number and the test goes on only after a typed 1.
TEST(HostTerminal, EnterTakesTheOnlyChoiceAndIsAskedAgainAmongSeveral) {
    HostTerminal terminal({"--simulate", "run", "Audio0", "wavePlayTest"});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitFor("answer (1-3): ")) << terminal.Output();
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitFor("please answer with a number from 1 to 3")) << terminal.Output();
    terminal.Type("1\r");
    EXPECT_EQ(terminal.Finish(), passedStatus) << terminal.Output();
}

// Letters and whole words count in either case: y and YES pass, n and No fail. Each row needs a
// terminal of its own, since one answer ends the run, and with --retries 0 a single No decides the
// status.
TEST(HostTerminal, TakesYAndNForYesAndNo) {
    struct Row {
        const char* typed;
        int status;
    };
    for (Row row :
         {Row{"y", passedStatus}, Row{"YES", passedStatus}, Row{"n", failedStatus}, Row{"No", failedStatus}}) {
        HostTerminal terminal({"--simulate", "run", "Audio0", "wavePlayTest", "--retries", "0"});
        ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
        terminal.Type("\r");
        ASSERT_TRUE(terminal.WaitFor("answer (1-3): ")) << terminal.Output();
        terminal.Type(std::string(row.typed) + "\r");
        EXPECT_EQ(terminal.Finish(), row.status) << row.typed << ": " << terminal.Output();
        // The word must be understood at the first asking, not merely lead to the right status in
        // the end.
        EXPECT_EQ(terminal.Output().find("please answer"), std::string::npos) << row.typed << ": " << terminal.Output();
    }
}

// A y is no answer to a question whose only choice is OK. The hint then names the key to press,
// because a range built from the number of choices would read "from 1 to 1".
TEST(HostTerminal, AnOnlyChoiceAsksForEnterNotForANumberFromOneToOne) {
    HostTerminal terminal({"--simulate", "run", "Audio0", "wavePlayTest"});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    terminal.Type("y\r");
    ASSERT_TRUE(terminal.WaitFor("please press Enter for OK")) << terminal.Output();
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitFor("answer (1-3): ")) << terminal.Output();
    terminal.Type("1\r");
    EXPECT_EQ(terminal.Finish(), passedStatus) << terminal.Output();
    EXPECT_EQ(terminal.Output().find("from 1 to 1"), std::string::npos) << terminal.Output();
}

// Choice 2 is No. Besides the failed status, the operator must see the component's own reason for
// the failure.
TEST(HostTerminal, TypedNoFailsTheTest) {
    HostTerminal terminal({"--simulate", "run", "Audio0", "wavePlayTest", "--retries", "0"});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    terminal.Type("1\r");
    ASSERT_TRUE(terminal.WaitFor("answer (1-3): ")) << terminal.Output();
    terminal.Type("2\r");
    EXPECT_EQ(terminal.Finish(), failedStatus) << terminal.Output();
    EXPECT_NE(terminal.Output().find("error: User could not hear test tone"), std::string::npos) << terminal.Output();
}

// The second preset answer, 2, makes the test fail after its bar has filled, so the output holds
// both a full bar and a verdict whose order can be compared.
TEST(HostTerminal, TheVerdictComesBelowTheFinishedBar) {
    HostTerminal terminal(
        {"--simulate", "run", "Audio0", "wavePlayTest", "--retries", "0", "--answer", "1", "--answer", "2"});
    EXPECT_EQ(terminal.Finish(), failedStatus) << terminal.Output();
    const std::string& out = terminal.Output();
    std::string::size_type finished = out.find("[########################] 100%");
    std::string::size_type verdict = out.find("* Test failed");
    // Both must be found before they are compared: npos is the largest value, so a missing verdict
    // would pass as coming after the bar.
    ASSERT_NE(finished, std::string::npos) << out;
    ASSERT_NE(verdict, std::string::npos) << out;
    EXPECT_LT(finished, verdict) << out;
    // The bracket alone is searched for, which also matches the one in \033[K, so not even an
    // erased line may follow the verdict.
    EXPECT_EQ(out.find("[", verdict), std::string::npos) << "no bar drawn again below the verdict: " << out;
}

// End of input cancels like Ctrl-C does, with the same status, but the hint about pressing Ctrl-C
// again belongs to the key and must not show up here.
TEST(HostTerminal, EndOfInputCancelsWithoutOfferingASecondCtrlC) {
    HostTerminal terminal({"--simulate", "run", "Audio0", "wavePlayTest"});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    // Byte 4 is Ctrl-D. The terminal reports end of input for it only on an empty line; after
    // other characters it would just hand those over.
    terminal.Type("\x04");
    EXPECT_EQ(terminal.Finish(), canceledStatus) << terminal.Output();
    EXPECT_NE(terminal.Output().find("no answer (end of input): canceling the test"), std::string::npos)
        << terminal.Output();
    EXPECT_NE(terminal.Output().find("canceling wavePlayTest on Audio0"), std::string::npos) << terminal.Output();
    EXPECT_EQ(terminal.Output().find("Ctrl-C again"), std::string::npos) << terminal.Output();
}

// Cancels between the two questions, when the host is not waiting for an answer. The notice must
// come within two seconds, and the question that would follow the tone must not come at all.
TEST(HostTerminal, CtrlCCancelsTheTestWhileTheToneSounds) {
    HostTerminal terminal({"--simulate", "run", "intspk0", "continuousToneTest"});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    terminal.Type("1\r");
    // The typed line comes back through the terminal; the two-second tone has begun.
    ASSERT_TRUE(terminal.WaitFor("1\r\n")) << terminal.Output();
    terminal.Type(ctrlC);
    ASSERT_TRUE(
        terminal.WaitFor("canceling continuousToneTest on intspk0 (Ctrl-C again quits at once)", milliseconds(2000)))
        << terminal.Output();
    EXPECT_EQ(terminal.Finish(), canceledStatus) << terminal.Output();
    EXPECT_NE(terminal.Output().find("result: canceled"), std::string::npos) << terminal.Output();
    EXPECT_EQ(terminal.Output().find("Did you hear a tone?"), std::string::npos) << "a canceled test asks no more";
}

// Nothing is typed after Ctrl-C, so the run can end only if the wait for an answer gives way to
// the cancel.
TEST(HostTerminal, CtrlCWhileAPromptWaitsCancelsTheTest) {
    HostTerminal terminal({"--simulate", "run", "Audio0", "wavePlayTest"});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    terminal.Type(ctrlC);
    EXPECT_EQ(terminal.Finish(), canceledStatus) << terminal.Output();
    EXPECT_NE(terminal.Output().find("result: canceled"), std::string::npos) << terminal.Output();
}

TEST(HostTerminal, AfterCtrlCAtAPromptNoFurtherQuestionIsShown) {
    // The volume test plays its first sequence and asks about it without looking for a cancel.
    HostTerminal terminal({"--simulate", "run", "Audio0", "mixerVolumeTest"});
    ASSERT_TRUE(terminal.WaitFor("? Prepare to listen to the playback")) << terminal.Output();
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    terminal.Type(ctrlC);
    EXPECT_EQ(terminal.Finish(), canceledStatus) << terminal.Output();
    // Taken after Finish, when the output is complete; a check that a text is absent would prove
    // little before that.
    const std::string& out = terminal.Output();
    EXPECT_EQ(out.find("Did the volume increase"), std::string::npos) << out;
    EXPECT_EQ(out.find("answer (1-3)"), std::string::npos) << out;
    EXPECT_NE(out.find("result: canceled"), std::string::npos) << out;
}

// Cuts out the piece of output from the last bar drawn to the verdict, and checks that the bar is
// still on the screen when the verdict is printed.
TEST(HostTerminal, ACanceledRunLeavesItsBarAboveTheVerdict) {
    HostTerminal terminal({"--simulate", "run", "Audio0", "mixerVolumeTest"});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    terminal.Type(ctrlC);
    EXPECT_EQ(terminal.Finish(), canceledStatus) << terminal.Output();
    const std::string& out = terminal.Output();
    std::string::size_type verdict = out.find("* Test canceled");
    ASSERT_NE(verdict, std::string::npos) << out;
    // The bar as the run stopped, on a line of its own just above the verdict.
    std::string::size_type lastBar = out.rfind("\r\033[K[", verdict);
    // Without a bar, substr would be given npos and throw. A bar that is found makes barLine at
    // least the five characters searched for, so size() - 2 below cannot wrap around.
    ASSERT_NE(lastBar, std::string::npos) << out;
    std::string barLine = out.substr(lastBar, verdict - lastBar);
    EXPECT_NE(barLine.find("%"), std::string::npos) << barLine;
    // The terminal by default shows a newline as \r\n, so these two characters mean the cursor
    // moved on to a new line.
    EXPECT_EQ(barLine.substr(barLine.size() - 2), "\r\n") << "the bar's line is ended, not erased: " << barLine;
    // The search starts at 1 because barLine itself begins with this sequence; a second one would
    // have wiped the bar.
    EXPECT_EQ(barLine.find("\r\033[K", 1), std::string::npos) << "nor put aside: " << barLine;
    EXPECT_EQ(out.find("[", verdict), std::string::npos) << "no bar drawn again below the verdict: " << out;
}

TEST(HostTerminal, SecondCtrlCQuitsAtOnce) {
    HostTerminal terminal({"--simulate", "run", "intspk0", "continuousToneTest"});
    ASSERT_TRUE(terminal.WaitFor("answer (Enter = 1): ")) << terminal.Output();
    // The second as soon as the first is taken. The first one's cancel ends the test within
    // a millisecond or so, and on a busy machine (or under valgrind) the run may be over before
    // the second comes: the test can then tell nothing. Otherwise the host quits at once, where
    // one that let the second pass would end with the canceled run's status.
    ASSERT_TRUE(terminal.CtrlCTaken()) << terminal.Output();
    terminal.Type(ctrlC);
    // Finish gives -1 if the host is still running after 1.5 seconds, which fails the check below
    // like any other wrong status.
    const int status = terminal.Finish(milliseconds(1500));
    const std::string& out = terminal.Output();
    // Both conditions are needed to skip: a canceled status when the run had not ended before the
    // second key means that key was ignored, and must fail.
    if (status == canceledStatus && terminal.EndedBeforeSecondCtrlC())
        GTEST_SKIP() << "the run had ended before the second Ctrl-C came:\n" << out;
    // 128 + 2 = 130. Finish gives this number for a host killed by SIGINT as well as for one that
    // exits with 130 itself.
    EXPECT_EQ(status, 128 + SIGINT) << out;
}
