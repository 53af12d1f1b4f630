/*
 * Follows a call of Run through its stages and checks the result, the hooks that were called and
 * the state left behind. A case scripts the endings of the body, sends a request and compares the
 * parsed result with the counters of ScriptedTest. The cases go from retries and the kinds of
 * error through cancelling and the device's busy flag to request values, processor affinity and
 * debug output. DirectDoRun is checked as the bare way to the body, without events or locking.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "common/Debug.h"
#include "common/HardwareAccess.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "tests/test/RunFixtures.h"
#include "tests/test/ScriptedTest.h"

namespace {

// The device and test names match those the fixture gives its objects; the extra attributes are
// set after them.
XmlObject Request(const std::vector<XmlObject::Attribute>& attributes = {}) {
    XmlObject request;
    request.SetTag(xmldef::runTest);
    request.SetAttribute(xmldef::device, "speaker0");
    request.SetAttribute(xmldef::test, "scriptedTest");
    for (const XmlObject::Attribute& attribute : attributes) request.SetAttribute(attribute.first, attribute.second);
    return request;
}

// The error element of a result, or an empty element.
XmlObject ErrorOf(const XmlObject& result) {
    std::vector<XmlObject> errors = result.FindObjects(xmldef::error);
    // Several error elements also give an empty one, so a caller that expects a description fails
    // instead of looking at the first of them.
    return errors.size() == 1 ? errors.front() : XmlObject();
}

class TestRun : public ComponentFixture {
protected:
    // The request is local, so what Run writes into it is lost here. Cases that need it afterwards
    // build their own and call test.Run.
    XmlObject Run(const std::vector<XmlObject::Attribute>& attributes = {}) {
        XmlObject request = Request(attributes);
        return XmlObject(test.Run(request));
    }

    ScriptedTest test{&device};
};

}  // namespace

// Retry counts: the request's attribute, what the test is left with, and how many tries a
// body that always fails gets.
struct RetriesRow {
    const char* attribute;  // null: absent
    // What GetRetries must return after the run, once a missing or unusable attribute has been
    // replaced.
    int retries;
    std::size_t tries;
};

void PrintTo(const RetriesRow& row, std::ostream* out) {
    *out << "retries=" << (row.attribute ? row.attribute : "(absent)");
}

class TestRunRetries : public TestRun, public ::testing::WithParamInterface<RetriesRow> {};

TEST_P(TestRunRetries, FailingBodyGetsRetriesPlusOneTries) {
    const RetriesRow& row = GetParam();
    test.script = {TryAction::fail};
    std::vector<XmlObject::Attribute> attributes;
    // Left out for a null row, which keeps an absent attribute apart from an empty one.
    if (row.attribute) attributes.emplace_back(xmldef::retries, row.attribute);
    XmlObject result = Run(attributes);
    EXPECT_EQ(test.GetRetries(), row.retries);
    EXPECT_EQ(test.bodies, row.tries);
    // Tries count from 1, so the number of the last try equals the number of bodies.
    EXPECT_EQ(test.GetCurrentTry(), static_cast<int>(row.tries));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    EXPECT_EQ(ErrorOf(result).GetAttributeValue(xmldef::description), "Missing Error Description");
    // Clean-up comes once, after the last try, not once a try. A body that returns false still
    // gets it, unlike one whose last try throws.
    EXPECT_EQ(test.cleanups, 1u);
}

// An absent, negative, empty or non-numeric value falls back to 1 retry and so 2 tries. Leading
// digits are enough: "3tries" counts as 3 and gives 4 tries. "5" is the largest value accepted.
INSTANTIATE_TEST_SUITE_P(Counts, TestRunRetries,
                         ::testing::Values(RetriesRow{nullptr, 1, 2}, RetriesRow{"0", 0, 1}, RetriesRow{"5", 5, 6},
                                           RetriesRow{"-2", 1, 2}, RetriesRow{"x", 1, 2}, RetriesRow{"", 1, 2},
                                           RetriesRow{"3tries", 3, 4}));

TEST_F(TestRun, RetriesAboveFiveFailWithoutSetupBodyOrCleanup) {
    // The first value is just past the limit. The second does not fit a 32-bit int and must be
    // refused as too large, not wrapped round or taken for the default.
    for (const char* count : {"6", "99999999999"}) {
        XmlObject result = Run({{xmldef::retries, count}});
        EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed) << count;
        XmlObject error = ErrorOf(result);
        EXPECT_EQ(error.GetAttributeValue(xmldef::description), "Parameter outside acceptable range");
        ASSERT_EQ(error.FindObjects(xmldef::crossReference).size(), 1u);
        // The refusal is put down to the front end, which sent the value, and not to the device
        // under test.
        EXPECT_EQ(error.FindObjects(xmldef::crossReference)[0].GetAttributeValue(xmldef::class_x), "frontEnd");
    }
    // The counters are unsigned and cover both requests, so a sum of zero means that no stage was
    // reached either time.
    EXPECT_EQ(test.setups + test.bodies + test.cleanups, 0u);
}

TEST_F(TestRun, RomTestRunsOneTryWhateverTheRequestSays) {
    test.Flag(xmldef::romTest) = true;
    test.script = {TryAction::fail};
    // Five retries would be accepted from another test; the flag has to override them and leave 0.
    Run({{xmldef::retries, "5"}});
    EXPECT_EQ(test.GetRetries(), 0);
    EXPECT_EQ(test.bodies, 1u);
}

TEST_F(TestRun, PassOnSecondTryKeepsOnlyThatTrysOutput) {
    test.script = {TryAction::vokError, TryAction::pass};
    XmlObject result = Run();
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::passed);
    EXPECT_EQ(result.GetAttributeValue(xmldef::percentComplete), "100");
    EXPECT_EQ(test.GetCurrentTry(), 2);
    EXPECT_EQ(test.triesSeen, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(result.FindObjects(xmldef::output).size(), 1u);
    // The first try wrote "output of try 1" before it threw; both that text and its error must be
    // gone once a later try passes.
    EXPECT_EQ(result.FindObjects(xmldef::output)[0].GetContent(), "output of try 2");
    EXPECT_TRUE(result.FindObjects(xmldef::error).empty());
}

TEST_F(TestRun, VokErrorOnEveryTryReportsTheLastTrysError) {
    // A single entry repeats, so all three tries throw, and their texts differ only in the number.
    test.script = {TryAction::vokError};
    XmlObject result = Run({{xmldef::retries, "2"}});
    EXPECT_EQ(test.bodies, 3u);
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    XmlObject error = ErrorOf(result);
    EXPECT_EQ(error.GetAttributeValue(xmldef::description), "User could not hear test tone");
    // The text is that of the third body. The processor is read back from the test because the
    // scheduler chooses it.
    EXPECT_EQ(error.GetContent(), "Front speakers, try 3, Ran on CPU " + std::to_string(test.GetCpu()));
    std::vector<XmlObject> references = error.FindObjects(xmldef::crossReference);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].GetAttributeValue(xmldef::class_x), "fixtureDevice");
    EXPECT_EQ(references[0].GetAttributeValue(xmldef::name), "scriptedTest");
    // The last try's error reaches the failure handling, which skips clean-up.
    EXPECT_EQ(test.cleanups, 0u);
}

TEST_F(TestRun, FrontendErrorOfTheLastTryIsReportedAsThisTestsError) {
    test.script = {TryAction::frontendError};
    // One retry gives two bodies: a FrontendError is retried like a VokError, and the reference
    // below names the device's class rather than the front end.
    XmlObject error = ErrorOf(Run({{xmldef::retries, "1"}}));
    EXPECT_EQ(test.bodies, 2u);
    EXPECT_EQ(error.GetAttributeValue(xmldef::description), "Cancel");
    std::vector<XmlObject> references = error.FindObjects(xmldef::crossReference);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].GetAttributeValue(xmldef::class_x), "fixtureDevice");
}

// Failures that are not VokErrors end the run at once, without clean-up.
struct ForeignFailureRow {
    TryAction action;
    // The text expected between the test's name and the processor; empty where the thrown value
    // carries none.
    const char* message;
};

void PrintTo(const ForeignFailureRow& row, std::ostream* out) { *out << "message=\"" << row.message << "\""; }

class TestRunForeignFailure : public TestRun, public ::testing::WithParamInterface<ForeignFailureRow> {};

TEST_P(TestRunForeignFailure, BecomesInternalErrorAfterOneTryWithoutCleanup) {
    test.script = {GetParam().action};
    XmlObject result = Run({{xmldef::retries, "3"}});
    // Three more tries were allowed, but such a failure uses none of them.
    EXPECT_EQ(test.bodies, 1u);
    EXPECT_EQ(test.cleanups, 0u);
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    XmlObject error = ErrorOf(result);
    EXPECT_EQ(error.GetAttributeValue(xmldef::description), "Velmora Diagnostics internal error");
    // An empty message keeps its place here: for the unknown kind the content reads "scriptedTest,
    // , Ran on CPU" and the number.
    EXPECT_EQ(error.GetContent(), std::string("Front speakers, speaker0, scriptedTest, ") + GetParam().message +
                                      ", Ran on CPU " + std::to_string(test.GetCpu()));
    std::vector<XmlObject> references = error.FindObjects(xmldef::crossReference);
    ASSERT_EQ(references.size(), 1u);
    // An internal error refers to the front end, whereas a VokError from the body refers to the
    // device's class.
    EXPECT_EQ(references[0].GetAttributeValue(xmldef::class_x), "frontEnd");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TestRunForeignFailure,
                         ::testing::Values(ForeignFailureRow{TryAction::cString, "mixer went away"},
                                           ForeignFailureRow{TryAction::stdString, "player crashed"},
                                           ForeignFailureRow{TryAction::stdException, "out of buffers"},
                                           ForeignFailureRow{TryAction::unknown, ""}));

TEST_F(TestRun, SetupFailureEndsTheRunWithoutBodyOrCleanup) {
    // Thrown before the first try, so the retry that is allowed by default does not apply and
    // clean-up is not called.
    test.onSetup = [](ScriptedTest&) { throw VokError("Mixer not found", "/dev/mixer", ""); };
    XmlObject result = Run();
    EXPECT_EQ(test.bodies + test.cleanups, 0u);
    EXPECT_EQ(ErrorOf(result).GetAttributeValue(xmldef::description), "Mixer not found");
}

TEST_F(TestRun, RefusedParameterValueFailsWithoutBody) {
    // "true" is not a value this parameter takes; the case below switches it on with "1".
    XmlObject result = Run({{"loud", "true"}});
    EXPECT_EQ(test.bodies + test.cleanups, 0u);
    EXPECT_EQ(ErrorOf(result).GetAttributeValue(xmldef::description), "Parameter outside acceptable range");
}

TEST_F(TestRun, HostValuesReplaceDefaultsAndAbsentOnesRestoreThem) {
    Run({{"level", "loud"}, {"loud", "1"}});
    EXPECT_EQ(test.level.GetValue(), "loud");
    EXPECT_TRUE(test.loud.GetValue());
    // Sends neither parameter, so both must return to their defaults and not keep the values of
    // the run before.
    Run();
    EXPECT_EQ(test.level.GetValue(), "soft");
    EXPECT_FALSE(test.loud.GetValue());
    // Two runs must not pile the parameters up to four entries.
    EXPECT_EQ(test.Parameters().GetParameters().size(), 2u);
}

TEST_F(TestRun, CancelDuringSetupSkipsTheBodyAndRunsCleanup) {
    // This setup returns normally after cancelling, so clean-up is still owed, in contrast to a
    // setup that throws.
    test.onSetup = [](ScriptedTest& self) { self.Cancel(); };
    XmlObject result = Run();
    EXPECT_EQ(test.bodies, 0u);
    EXPECT_EQ(test.cleanups, 1u);
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::canceled);
    EXPECT_TRUE(result.FindObjects(xmldef::error).empty());
}

TEST_F(TestRun, CancelWhileTheBodyRunsWinsOverItsPass) {
    // The empty script lets the body return true, yet the cancel made inside it decides the state.
    test.onBody = [](ScriptedTest& self) { self.Cancel(); };
    XmlObject result = Run();
    EXPECT_EQ(test.bodies, 1u);
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::canceled);
}

// A body cancelled by the host while it ran, ending in each way a body can end, with and
// without a try left: the run ends canceled with clean-up and without an error element, and
// tries no more.
struct CancelledTryRow {
    // Becomes part of the generated test name, so it may hold only characters that GoogleTest
    // accepts there.
    const char* label;
    TryAction action;
    const char* retries;
};

void PrintTo(const CancelledTryRow& row, std::ostream* out) { *out << row.label << ", retries=" << row.retries; }

class TestRunCancelledTry : public TestRun, public ::testing::WithParamInterface<CancelledTryRow> {};

TEST_P(TestRunCancelledTry, EndsCanceledWhateverTheTryRaised) {
    test.script = {GetParam().action};
    // The hook runs ahead of the scripted ending, so in each row the cancel is in place before the
    // body returns or throws.
    test.onBody = [](ScriptedTest& self) { self.Cancel(); };
    XmlObject result = Run({{xmldef::retries, GetParam().retries}});
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::canceled) << result.GetXmlString();
    EXPECT_TRUE(result.FindObjects(xmldef::error).empty()) << result.GetXmlString();
    // Rows with a retry left would reach 2 if the cancel did not stop further tries.
    EXPECT_EQ(test.bodies, 1u);
    // Clean-up happens even in the rows that throw, although the same exception without a cancel
    // skips it.
    EXPECT_EQ(test.cleanups, 1u);
}

INSTANTIATE_TEST_SUITE_P(Endings, TestRunCancelledTry,
                         ::testing::Values(CancelledTryRow{"Fails", TryAction::fail, "0"},
                                           CancelledTryRow{"RaisesOnLastTry", TryAction::vokError, "0"},
                                           CancelledTryRow{"RaisesWithATryLeft", TryAction::vokError, "1"},
                                           CancelledTryRow{"RaisesCancel", TryAction::frontendError, "0"},
                                           CancelledTryRow{"RaisesACString", TryAction::cString, "0"},
                                           CancelledTryRow{"RaisesAStdException", TryAction::stdException, "1"},
                                           CancelledTryRow{"RaisesSomethingElse", TryAction::unknown, "0"}),
                         [](const ::testing::TestParamInfo<CancelledTryRow>& info) {
                             // The retry count keeps names apart and readable, as in
                             // "RaisesOnLastTry_Retries0".
                             return std::string(info.param.label) + "_Retries" + info.param.retries;
                         });

TEST_F(TestRun, LastTryErrorWithoutACancelStillFails) {
    // Same exception and same retries as the "RaisesCancel" row, but nobody calls Cancel: the text
    // "Cancel" in an error must not by itself make a run canceled.
    test.script = {TryAction::frontendError};
    XmlObject result = Run({{xmldef::retries, "0"}});
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    EXPECT_EQ(ErrorOf(result).GetAttributeValue(xmldef::description), "Cancel");
    EXPECT_EQ(test.cleanups, 0u);
}

TEST_F(TestRun, CancelBeforeTheRunIsForgotten) {
    // Run has to clear the mark when it starts, or the body would be skipped.
    test.Cancel();
    XmlObject result = Run();
    EXPECT_FALSE(test.IsCanceled());
    EXPECT_EQ(test.bodies, 1u);
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::passed);
}

TEST_F(TestRun, BusyDeviceIsBlockedAndKeepsItsFlag) {
    test.locks = true;
    // The flag is taken here and not by the run, so the run must neither start its stages nor
    // release it.
    device.SetBusyFlag(true);
    // Must not turn up in the blocked result.
    test.Write("left over from before");
    XmlObject result = Run();
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::blocked);
    EXPECT_EQ(result.GetAttributeValue(xmldef::percentComplete), "0");
    ASSERT_EQ(result.FindObjects(xmldef::output).size(), 1u);
    EXPECT_EQ(result.FindObjects(xmldef::output)[0].GetContent(), "");
    EXPECT_TRUE(result.FindObjects(xmldef::error).empty());
    EXPECT_EQ(test.setups + test.bodies + test.cleanups, 0u);
    EXPECT_TRUE(device.IsBusy());
}

TEST_F(TestRun, DeviceBusyOnlyWhileALockingTestRuns) {
    // Returning true, returning false, and three kinds of exception: whichever way the body ends,
    // the device has to be free again.
    const std::vector<std::vector<TryAction>> endings = {
        {TryAction::pass}, {TryAction::fail}, {TryAction::vokError}, {TryAction::cString}, {TryAction::unknown}};
    test.locks = true;
    bool busyInBody = false;
    test.onBody = [&](ScriptedTest&) { busyInBody = device.IsBusy(); };
    for (const std::vector<TryAction>& script : endings) {
        test.script = script;
        // Reset for each round, so a true left by the round before cannot satisfy the check.
        busyInBody = false;
        Run({{xmldef::retries, "0"}});
        EXPECT_TRUE(busyInBody);
        EXPECT_FALSE(device.IsBusy());
    }
    // Assigning nullptr empties the hook, which DoRun tests before calling. The last way out is a
    // cancel during setup, where the body is not reached at all.
    test.onBody = nullptr;
    test.onSetup = [](ScriptedTest& self) { self.Cancel(); };
    Run();
    EXPECT_FALSE(device.IsBusy());
}

TEST_F(TestRun, TestThatDoesNotLockLeavesTheFlagAlone) {
    // Starts as true, so the expected false shows that the body really ran and read the flag.
    bool busyInBody = true;
    test.onBody = [&](ScriptedTest&) { busyInBody = device.IsBusy(); };
    Run();
    EXPECT_FALSE(busyInBody);
}

TEST_F(TestRun, FailedBeginEventStillReleasesTheDevice) {
    test.locks = true;
    // With no callback the begin event cannot be delivered. That error leaves Run as an exception,
    // not as a failed result, so the flag has to be released on this path as well.
    component.SetCallback(nullptr);
    XmlObject request = Request();
    EXPECT_THROW(test.Run(request), VokError);
    EXPECT_FALSE(device.IsBusy());
}

TEST_F(TestRun, SuperLedRequestFollowsTheAttribute) {
    // In these rows just "0" and an absent attribute mean no; "yes" counts as a request. All rows
    // use one object, so a "1" must not linger into the next run.
    const std::vector<std::pair<const char*, bool>> rows = {{"1", true}, {"0", false}, {nullptr, false}, {"yes", true}};
    for (const auto& row : rows) {
        std::vector<XmlObject::Attribute> attributes;
        if (row.first) attributes.emplace_back(xmldef::superLedTest, row.first);
        Run(attributes);
        EXPECT_EQ(test.IsSuperLedRequested(), row.second) << (row.first ? row.first : "absent");
    }
}

TEST_F(TestRun, LoopAndRecordNumbersComeFromTheRequest) {
    Run({{xmldef::loop, "7"}, {xmldef::recordNum, "12"}});
    EXPECT_EQ(test.GetLoop(), 7);
    EXPECT_EQ(test.GetRecordNum(), 12);
    // "x" is no number and gives 0. The record number is absent this time and must fall to 0
    // rather than stay at 12.
    Run({{xmldef::loop, "x"}});
    EXPECT_EQ(test.GetLoop(), 0);
    EXPECT_EQ(test.GetRecordNum(), 0);
}

TEST_F(TestRun, RequestCarriesTheCurrentTryAfterTheRun) {
    test.script = {TryAction::fail};
    XmlObject request = Request({{xmldef::retries, "2"}});
    // Run writes the number of the current try into the caller's request; two retries leave it at
    // 3.
    test.Run(request);
    EXPECT_EQ(request.GetAttributeValue(xmldef::currentTry), "3");
}

TEST_F(TestRun, WithoutDeviceRaisesDeviceNotFound) {
    ScriptedTest orphan;
    XmlObject request = Request();
    // Caught by hand because the message is compared too. With no device, Run throws to its caller
    // and gives no failed result.
    try {
        orphan.Run(request);
        ADD_FAILURE() << "no error";
    } catch (const VokError& error) {
        EXPECT_STREQ(error.what(), "Device not found");
    }
    EXPECT_EQ(orphan.setups + orphan.bodies, 0u);
}

TEST_F(TestRun, ProcessorIsRecordedAndAffinityGivenBack) {
    std::uint64_t available = dvmGetCpuAvailMask();
    ASSERT_NE(available, 0u);
    // Looks down from bit 63 for the highest processor available: a mask of binary 1011 gives 3.
    // The loop relies on the check above, as a mask of 0 would never end it.
    int last = 63;
    while (!(available & (std::uint64_t{1} << last))) --last;
    // Pins the thread to one known processor, so the number the test records can be predicted.
    test.onBody = [last](ScriptedTest&) { dvmSetTaskAffinity(std::uint64_t{1} << last); };
    Run();
    EXPECT_EQ(test.GetCpu(), last);
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    // Compares how many processors the calling thread may use, not which ones. An affinity left
    // pinned by the body would count 1.
    EXPECT_EQ(CPU_COUNT(&set), __builtin_popcountll(available));
}

TEST_F(TestRun, DirectDoRunAppliesParametersAndLetsFailuresThrough) {
    XmlObject request = Request({{"level", "loud"}});
    EXPECT_TRUE(test.DirectDoRun(request));
    EXPECT_EQ(test.level.GetValue(), "loud");
    // No status is set and no event is sent, although the body ran and the parameter was applied.
    EXPECT_EQ(test.GetStatus(), "");
    EXPECT_TRUE(host.Events().empty());
    test.script = {TryAction::stdString};
    // The exception arrives with its own type; Run would have turned it into an internal error.
    EXPECT_THROW(test.DirectDoRun(request), std::string);
    test.locks = true;
    test.script = {TryAction::pass};
    // Run would answer blocked for a locking test on a busy device, while DirectDoRun goes ahead.
    device.SetBusyFlag(true);
    EXPECT_TRUE(test.DirectDoRun(request));
}

TEST_F(TestRun, DebugOutputShowsTheRequestAndEachTrysProcessor) {
    std::vector<std::string> lines;
    SetDebugSink([&lines](const std::string& line) { lines.push_back(line); });
    EnableDebugOutput(true);
    test.script = {TryAction::vokError, TryAction::pass};
    XmlObject request = Request({{xmldef::retries, "1"}});
    // Taken before the run, because Run adds the current try to this request and the first debug
    // line shows it without that.
    std::string requestText = request.GetXmlString();
    test.Run(request);
    EnableDebugOutput(false);
    // The sink refers to the local `lines`, so it has to be removed before that vector goes out of
    // scope.
    SetDebugSink(nullptr);
    // One line for the request and one for each of the two tries.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], requestText + "\n");
    // The thread may move between tries; the last line names the processor the result reports.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("current test running on CPU [0-9]+\n"))) << lines[1];
    EXPECT_EQ(lines[2], "current test running on CPU " + std::to_string(test.GetCpu()) + "\n");
}
