/*
 * Checks how a Device keeps its tests and diagnoses and how it carries out the commands that run
 * or cancel them. Cases that run something pass an XML request straight to the device, then read
 * the outcome from the returned result XML, the events the host recorded and the call counters of
 * the fakes. A test run is logged and claims the hardware while it lasts; a diagnosis run works
 * through the list and folds states and findings into one result. Events travel through the
 * component that the base fixture sets up, and without a component a diagnosis run still succeeds
 * but sends nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/xmldef.h"
#include "tests/device/BenchComponent.h"
#include "tests/device/FakeDevices.h"
#include "tests/device/GermanCatalog.h"

namespace {

XmlObject Command(const std::string& text) { return XmlObject(text); }

// Requests go directly to the member device, which is not added to the component. The component is
// there to carry the device's events to the host, where the tests read them back.
class DeviceDispatch : public WithBenchComponent {
protected:
    void SetUp() override {
        WithBenchComponent::SetUp();
        // Expected log texts begin with this caption. A device with an empty caption is logged by
        // its name instead, here card0.
        device.SetCaption("Sound Card");
    }

    // Caption and description of every event-log entry, in order.
    std::vector<std::pair<std::string, std::string>> LogEntries() const {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const XmlObject& event : Events(xmldef::diagEvent))
            entries.emplace_back(event.GetAttributeValue(xmldef::caption),
                                 event.GetAttributeValue(xmldef::description));
        return entries;
    }

    // The false argument keeps the name card0 as written; otherwise the constructor would strip
    // the trailing number and pick a free one.
    BenchDevice device{"card0", false};
};

// Returns the names in list order, so a comparison checks the position of a test as well as its
// presence.
std::vector<std::string> TestNames(const Device& device) {
    std::vector<std::string> names;
    for (const Test* test : device.GetTests()) names.push_back(test->GetName());
    return names;
}

}  // namespace

// Replacing removes the old test and appends the new one at the end, rather than reusing the old
// slot: toneTest, wavePlayTest becomes wavePlayTest, toneTest.
TEST_F(DeviceDispatch, AddingATestOfAKnownNameReplacesTheOldOne) {
    // The counter is static and keeps running across tests, so just the difference from this
    // starting value means something.
    int before = BenchTest::destroyed;
    BenchTest* tone = new BenchTest("toneTest", &device);
    device.AddTest(tone);
    device.AddTest(new BenchTest("wavePlayTest", &device));
    BenchTest* newTone = new BenchTest("toneTest", &device, "New tone");
    // The device owns its tests and deletes the replaced one here, so the pointer tone must not be
    // used from this point on.
    device.AddTest(newTone);
    EXPECT_EQ(TestNames(device), (std::vector<std::string>{"wavePlayTest", "toneTest"}));
    EXPECT_EQ(device.FindTest("toneTest"), newTone);
    EXPECT_EQ(BenchTest::destroyed - before, 1);
    EXPECT_EQ(newTone->setParameterCalls, 1);
}

// The same pointer has to be recognised before the replacement by name starts. Otherwise the
// device would delete the test it is about to store and keep a dangling pointer.
TEST_F(DeviceDispatch, AddingNothingOrTheSameTestAgainChangesNothing) {
    BenchTest* tone = new BenchTest("toneTest", &device);
    device.AddTest(tone);
    device.AddTest(nullptr);
    device.AddTest(tone);
    // Inside a fixture the plain name Test means ::testing::Test, the inherited class name, so the
    // device's own Test class needs the leading colons.
    EXPECT_EQ(device.GetTests(), std::vector<::Test*>{tone});
    // Still one call after the second AddTest, so adding a test again does not set its parameters
    // again.
    EXPECT_EQ(tone->setParameterCalls, 1);
}

// The comparison is case-sensitive and covers the whole name. A name that matches nothing gives a
// null pointer, not an exception, so callers have to check the result.
TEST_F(DeviceDispatch, FindTestMatchesTheExactName) {
    device.AddTest(new BenchTest("toneTest", &device));
    EXPECT_NE(device.FindTest("toneTest"), nullptr);
    EXPECT_EQ(device.FindTest("ToneTest"), nullptr);
    EXPECT_EQ(device.FindTest(""), nullptr);
    // Looking up through a const reference must lead to the same object as the lookup through the
    // modifiable device.
    const BenchDevice& constant = device;
    EXPECT_EQ(constant.FindTest("toneTest"), device.FindTest("toneTest"));
}

// Diagnoses follow the same rules as tests: a known name is replaced at the end of the list, while
// a repeated pointer or a null pointer is ignored. Five calls therefore leave two entries,
// portCheck and the new mixerCheck.
TEST_F(DeviceDispatch, AddingADiagnosisOfAKnownNameReplacesTheOldOne) {
    BenchDiagnosis* mixer = new BenchDiagnosis("mixerCheck", &device);
    device.AddDiagnosis(mixer);
    device.AddDiagnosis(new BenchDiagnosis("portCheck", &device));
    BenchDiagnosis* newMixer = new BenchDiagnosis("mixerCheck", &device);
    device.AddDiagnosis(newMixer);
    device.AddDiagnosis(newMixer);
    device.AddDiagnosis(nullptr);
    // An assertion, not an expectation, because the next line indexes the list and must not run
    // when it is empty.
    ASSERT_EQ(device.GetDiagnoses().size(), 2u);
    EXPECT_EQ(device.GetDiagnoses()[0]->GetName(), "portCheck");
    EXPECT_EQ(device.FindDiagnosis("mixerCheck"), newMixer);
    EXPECT_EQ(device.FindDiagnosis("nothing"), nullptr);
}

// One call both stores the test in the device and appends its identification to the given element.
// A null test does neither, so two calls leave one child and one stored test.
TEST_F(DeviceDispatch, AddTestAndIdAppendsTheCatalogElement) {
    XmlObject element("<device/>");
    device.AddTestAndId(new BenchTest("toneTest", &device, "Tone"), element);
    device.AddTestAndId(nullptr, element);
    ASSERT_EQ(element.GetObjects().size(), 1u);
    EXPECT_EQ(element.GetObjects()[0].GetTag(), xmldef::test);
    EXPECT_EQ(element.GetObjects()[0].GetAttributeValue(xmldef::name), "toneTest");
    EXPECT_EQ(TestNames(device), std::vector<std::string>{"toneTest"});
}

// The lookup comes before the start entry and before the hardware is claimed. A request that
// cannot be served thus leaves no trace in the log and needs no release.
TEST_F(DeviceDispatch, AnUnknownTestIsNotFoundBeforeAnythingHappens) {
    device.AddTest(new BenchTest("toneTest", &device));
    // The first request has no test attribute at all and the second names a test the device lacks;
    // both have to end in the same error.
    for (const char* command : {"<runTest device=\"card0\"/>", "<runTest device=\"card0\" test=\"noSuchTest\"/>"}) {
        XmlObject request = Command(command);
        try {
            device.RunTest(request);
            // ADD_FAILURE records the failure and lets the loop go on, so the second request is
            // still tried when the first one raises nothing.
            ADD_FAILURE() << command;
        } catch (const VokError& error) {
            EXPECT_STREQ(error.what(), "Test not found");
            // The second text of the error repeats the test name from the request, which tells the
            // caller what was looked for.
            EXPECT_EQ(error.GetText2(), request.GetAttributeValue(xmldef::test));
            ASSERT_EQ(error.GetCrossReferences().size(), 1u);
            EXPECT_EQ(error.GetCrossReferences()[0], std::make_pair(std::string("frontEnd"), std::string("frontEnd")));
        }
    }
    EXPECT_TRUE(host.Events().empty());
    EXPECT_EQ(device.initializeCalls, 0);
}

TEST_F(DeviceDispatch, APassedRunIsLoggedBeforeAndAfter) {
    device.AddTest(new BenchTest("toneTest", &device, "Speaker tone"));
    XmlObject request = Command("<runTest device=\"card0\" test=\"toneTest\"/>");
    XmlObject result(device.RunTest(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::passed);
    using Entry = std::pair<std::string, std::string>;
    // Both entries name the run as device caption, dash, test caption. The closing entry adds a
    // semicolon and the content of the result, so the expected text is built from the very result
    // that was returned.
    EXPECT_EQ(LogEntries(), (std::vector<Entry>{{"Test Started", "Sound Card - Speaker tone"},
                                                {"Test passed", "Sound Card - Speaker tone;" + result.GetContent()}}));
    EXPECT_EQ(device.initializeCalls, 1);
    EXPECT_EQ(device.uninitializeCalls, 1);
}

// With no captions to show, the log falls back to the names of both device and test, giving "card0
// - toneTest".
TEST_F(DeviceDispatch, AFailedRunNamesDeviceAndTestByNameWithoutCaptions) {
    device.SetCaption("");
    BenchTest* test = new BenchTest("toneTest", &device);
    // A VokError raised in the test body does not leave RunTest. It is turned into a result with
    // the state failed, and the closing entry is still logged.
    test->body = [](const XmlObject&) -> bool { throw VokError("User could not hear test tone", "", ""); };
    device.AddTest(test);
    XmlObject request = Command("<runTest device=\"card0\" test=\"toneTest\" retries=\"0\"/>");
    std::string resultText = device.RunTest(request);
    EXPECT_EQ(XmlObject(resultText).GetAttributeValue(xmldef::currentState), xmldef::failed);
    std::vector<std::pair<std::string, std::string>> entries = LogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second, "card0 - toneTest");
    EXPECT_EQ(entries[1].first, "Test failed");
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the text begins with the prefix. The message after the semicolon is left open.
    EXPECT_EQ(entries[1].second.rfind("card0 - toneTest;", 0), 0u);
}

// Unlike an error from the test body, this one passes through RunTest to the caller. The hardware
// must be released on that way out too, and the log keeps its start entry without a closing one.
TEST_F(DeviceDispatch, ARunThatRaisesStillReleasesTheHardware) {
    // A test without a device raises "Device not found" out of its run.
    device.AddTest(new BenchTest("toneTest", nullptr));
    XmlObject request = Command("<runTest device=\"card0\" test=\"toneTest\"/>");
    EXPECT_THROW(device.RunTest(request), VokError);
    EXPECT_EQ(device.initializeCalls, 1);
    EXPECT_EQ(device.uninitializeCalls, 1);
    ASSERT_EQ(LogEntries().size(), 1u);
    EXPECT_EQ(LogEntries()[0].first, "Test Started");
}

// Cancelling sets a mark on the test and returns. It neither logs nor touches the hardware, which
// a run in progress may be holding.
TEST_F(DeviceDispatch, CancelOnlyMarksTheTest) {
    BenchTest* test = new BenchTest("toneTest", &device);
    device.AddTest(test);
    device.CancelTest(Command("<cancelTest device=\"card0\" test=\"toneTest\"/>"));
    EXPECT_TRUE(test->IsCanceled());
    EXPECT_TRUE(host.Events().empty());
    EXPECT_EQ(device.initializeCalls, 0);
}

// The error has the same text as the one from RunTest and also carries the requested name, but it
// comes without the frontEnd cross reference.
TEST_F(DeviceDispatch, CancellingAnUnknownTestIsNotFoundWithoutCrossReference) {
    try {
        device.CancelTest(Command("<cancelTest device=\"card0\" test=\"noSuchTest\"/>"));
        FAIL() << "no error";
    } catch (const VokError& error) {
        EXPECT_STREQ(error.what(), "Test not found");
        EXPECT_EQ(error.GetText2(), "noSuchTest");
        EXPECT_TRUE(error.GetCrossReferences().empty());
    }
}

// Diagnoses of a device

TEST_F(DeviceDispatch, ThreeDiagnosesReportOneThirdEach) {
    // The third argument is the state that the diagnosis reports; here all three pass.
    for (const char* name : {"first", "second", "third"})
        device.AddDiagnosis(new BenchDiagnosis(name, &device, xmldef::passed));
    XmlObject request = Command("<runDiagnosis device=\"card0\"/>");
    device.RunDiagnosis(request);
    std::vector<std::string> progress;
    for (const XmlObject& update : Events(xmldef::diagUpdate)) {
        EXPECT_EQ(update.GetAttributeValue(xmldef::device), "card0");
        progress.push_back(update.GetAttributeValue(xmldef::percentComplete));
    }
    // Progress is the finished share in whole percent, rounded down: 1 of 3 gives 33, 2 of 3 gives
    // 66 rather than 67, and 3 of 3 gives 100. Adding up 33 three times would stop at 99.
    EXPECT_EQ(progress, (std::vector<std::string>{"33", "66", "100"}));
}

// One diagnosis has a caption and the other has none, so the log shows "Mixer check" for the first
// and the plain name portCheck for the second.
TEST_F(DeviceDispatch, EachDiagnosisIsLoggedAndItsFindingsCollectedInOrder) {
    BenchDiagnosis* mixer = new BenchDiagnosis("mixerCheck", &device, xmldef::passed);
    mixer->SetCaption("Mixer check");
    // The body receives the diagnosis itself and the result to write into, so the lambda needs no
    // captures.
    mixer->body = [](BenchDiagnosis& self, XmlObject&, XmlObject& result) {
        self.AddInfo(result, "Mixer found", nullptr);
        self.AddFormattedTextFile(result, "mixer.txt");
    };
    BenchDiagnosis* ports = new BenchDiagnosis("portCheck", &device, xmldef::passed);
    ports->body = [](BenchDiagnosis& self, XmlObject&, XmlObject& result) { self.AddWarning(result, "Port", "Slow"); };
    device.AddDiagnosis(mixer);
    device.AddDiagnosis(ports);
    XmlObject request = Command("<runDiagnosis device=\"card0\"/>");
    XmlObject result(device.RunDiagnosis(request));
    // Findings of both diagnoses become direct children of one result, in the order in which the
    // diagnoses were added and made them.
    EXPECT_EQ(ChildTagsOf(result),
              (std::vector<std::string>{xmldef::info, xmldef::formattedTextFile, xmldef::warning}));
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(LogEntries(), (std::vector<Entry>{{"Diagnosis Started", "Sound Card - Mixer check"},
                                                {"Diagnosis Finished", "Sound Card - Mixer check"},
                                                {"Diagnosis Started", "Sound Card - portCheck"},
                                                {"Diagnosis Finished", "Sound Card - portCheck"}}));
    // RunDiagnosis leaves the device's own Initialize alone, in contrast to RunTest, which claims
    // the hardware around a run.
    EXPECT_EQ(device.initializeCalls, 0);
}

// An empty list is a valid case: the result is complete and passed, and neither a log entry nor a
// progress update is sent.
TEST_F(DeviceDispatch, ADeviceWithoutDiagnosesPassesSilently) {
    XmlObject request = Command("<runDiagnosis device=\"card0\"/>");
    XmlObject result(device.RunDiagnosis(request));
    EXPECT_EQ(result.GetTag(), xmldef::diagnosisResult);
    EXPECT_EQ(AttributeNamesOf(result),
              (std::vector<std::string>{xmldef::device, xmldef::caption, xmldef::currentState, xmldef::testTime}));
    EXPECT_EQ(result.GetAttributeValue(xmldef::device), "card0");
    EXPECT_EQ(result.GetAttributeValue(xmldef::caption), "Device Diagnosis for Sound Card");
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::passed);
    // No diagnosis runs, so no measurable time goes by and the exact value can be compared.
    EXPECT_EQ(result.GetAttributeValue(xmldef::testTime), "00:00:00");
    EXPECT_TRUE(result.GetObjects().empty());
    EXPECT_TRUE(host.Events().empty());
}

namespace {

// The label becomes the last part of the test name, so it must be unique and limited to characters
// that GoogleTest accepts there.
struct OverallCase {
    const char* label;
    std::vector<std::string> states;  // "" for a diagnosis that leaves its state open
    std::string expected;
};

class DiagnosisOverallState : public DeviceDispatch, public ::testing::WithParamInterface<OverallCase> {};

}  // namespace

// The fold starts at passed, which is why an empty list passes. An unavailable diagnosis decides
// the overall state, whether a failure follows it or a pass precedes it. Without one, a failed or
// open state makes the whole device failed: passed plus open gives failed.
TEST_P(DiagnosisOverallState, FoldsTheStatesOfEveryDiagnosis) {
    // The index keeps the names distinct. With equal names each new diagnosis would replace the
    // one before, and three states would shrink to one.
    for (std::size_t i = 0; i < GetParam().states.size(); ++i)
        device.AddDiagnosis(new BenchDiagnosis("diagnosis" + std::to_string(i), &device, GetParam().states[i]));
    XmlObject request = Command("<runDiagnosis device=\"card0\"/>");
    XmlObject result(device.RunDiagnosis(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Device, DiagnosisOverallState,
    ::testing::Values(OverallCase{"unavailableWins", {"unavailable", "failed"}, "unavailable"},
                      OverallCase{"unavailableAfterPassed", {"passed", "unavailable"}, "unavailable"},
                      OverallCase{"allPassed", {"passed", "passed", "passed"}, "passed"},
                      OverallCase{"onePassedOneFailed", {"passed", "failed"}, "failed"},
                      OverallCase{"stateLeftOpen", {"passed", ""}, "failed"}, OverallCase{"none", {}, "passed"}),
    [](const ::testing::TestParamInfo<OverallCase>& info) { return info.param.label; });

// The error of one diagnosis is caught and added to the result as an error child instead of ending
// RunDiagnosis. The passing diagnosis behind it in the list does not lift the overall state back
// to passed.
TEST_F(DeviceDispatch, AFailingDiagnosisAddsItsErrorAndFailsTheDevice) {
    BenchDiagnosis* broken = new BenchDiagnosis("portCheck", &device);
    broken->body = [](BenchDiagnosis&, XmlObject&, XmlObject&) { throw VokError("Port not answering", "0x220", ""); };
    device.AddDiagnosis(broken);
    device.AddDiagnosis(new BenchDiagnosis("mixerCheck", &device, xmldef::passed));
    XmlObject request = Command("<runDiagnosis device=\"card0\"/>");
    XmlObject result(device.RunDiagnosis(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
    ASSERT_EQ(ChildTagsOf(result), std::vector<std::string>{xmldef::error});
    EXPECT_EQ(result.GetObjects()[0].GetAttributeValue(xmldef::description), "Port not answering");
}

TEST(DeviceDiagnosesWithoutComponent, RunWithoutEvents) {
    // Guards the precondition: a component left behind by another test would receive events, and
    // the case would no longer show what happens without one.
    ASSERT_EQ(pTestComponent, nullptr);
    BenchDevice device("card0", false);
    device.AddDiagnosis(new BenchDiagnosis("mixerCheck", &device, xmldef::passed));
    XmlObject request("<runDiagnosis device=\"card0\"/>");
    XmlObject result(device.RunDiagnosis(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::passed);
}

TEST_F(DeviceDispatch, EventCaptionsAndTheDiagnosisCaptionAreTranslated) {
    // "Test Started" is looked up as a whole, but the closing caption is put together from "Test"
    // and the state, each translated by itself: "Prüfung" and "bestanden" give "Prüfung
    // bestanden".
    GermanCatalog german("deviceDispatch", {{"Test Started", "Test gestartet"},
                                            {"Test", "Prüfung"},
                                            {"passed", "bestanden"},
                                            {"Device Diagnosis for %s", "Gerätediagnose für %s"}});
    // Stops here if the catalog could not be set up; otherwise the comparisons below would fail on
    // untranslated text and hide the cause.
    ASSERT_TRUE(german.Ready());
    device.AddTest(new BenchTest("toneTest", &device));
    XmlObject run = Command("<runTest device=\"card0\" test=\"toneTest\"/>");
    device.RunTest(run);
    std::vector<std::pair<std::string, std::string>> entries = LogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Test gestartet");
    EXPECT_EQ(entries[1].first, "Prüfung bestanden");
    XmlObject diagnose = Command("<runDiagnosis device=\"card0\"/>");
    EXPECT_EQ(XmlObject(device.RunDiagnosis(diagnose)).GetAttributeValue(xmldef::caption),
              "Gerätediagnose für Sound Card");
}

// The translation asks for a number and a string where the code supplies one string. Formatting
// with it would read arguments that do not exist, so the untranslated format is used.
TEST_F(DeviceDispatch, ATranslatedCaptionThatWantsOtherArgumentsIsNotUsed) {
    GermanCatalog german("deviceDispatchBadFormat", {{"Device Diagnosis for %s", "Diagnose %d von %s"}});
    ASSERT_TRUE(german.Ready());
    // The percent sign shows that the caption is inserted as an argument and not read as part of
    // the format; it has to come out unchanged.
    device.SetCaption("50% Card");
    XmlObject diagnose = Command("<runDiagnosis device=\"card0\"/>");
    EXPECT_EQ(XmlObject(device.RunDiagnosis(diagnose)).GetAttributeValue(xmldef::caption),
              "Device Diagnosis for 50% Card");
}
