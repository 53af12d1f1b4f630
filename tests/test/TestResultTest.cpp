/*
 * Checks the XML in which a test reports itself: the attributes of an event, the output and error
 * elements of a result, and the final states. The cases call the reporting methods directly on a
 * ScriptedTest, without a run, and parse the text that comes back. A table of rows covers how the
 * content of an error element is put together, and a temporary message catalog covers its
 * translation.
 */
#include <gtest/gtest.h>

#include <regex>
#include <ostream>
#include <string>
#include <vector>

#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "tests/test/RunFixtures.h"
#include "tests/test/ScriptedTest.h"

namespace {

class TestResult : public ComponentFixture {
protected:
    ScriptedTest test{&device};
};

// Gives an empty vector when the result has no error element, so callers check the size before
// they index.
std::vector<XmlObject> Errors(const std::string& resultText) {
    return XmlObject(resultText).FindObjects(xmldef::error);
}

}  // namespace

TEST_F(TestResult, EventAttributesComeInTheHostsOrder) {
    const std::vector<std::string> withDevice = {xmldef::device,          xmldef::test, xmldef::percentComplete,
                                                 xmldef::currentState,    xmldef::loop, xmldef::recordNum,
                                                 xmldef::OperationCaption};
    EXPECT_EQ(AttributeNames(test.CreateEventObject(xmldef::diagUpdate)), withDevice);
    ScriptedTest orphan;
    // Skips only the first entry: without a device the other six attributes remain, in the same
    // order.
    std::vector<std::string> withoutDevice(withDevice.begin() + 1, withDevice.end());
    EXPECT_EQ(AttributeNames(orphan.CreateEventObject(xmldef::diagUpdate)), withoutDevice);
    EXPECT_FALSE(orphan.IsBlocked());
}

TEST_F(TestResult, ResultCarriesOutputOnceThenTestTime) {
    test.Write("heard the tone");
    XmlObject result = test.GetTestResult();
    std::vector<std::string> names = AttributeNames(result);
    // The seven attributes of an event plus the test time, which comes last.
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names.back(), xmldef::testTime);
    // Hours take two digits or more, minutes and seconds run from 00 to 59: "00:00:07" matches,
    // "0:00:07" does not.
    EXPECT_TRUE(
        std::regex_match(result.GetAttributeValue(xmldef::testTime), std::regex("[0-9]{2,}:[0-5][0-9]:[0-5][0-9]")));
    ASSERT_EQ(result.GetObjects().size(), 1u);
    EXPECT_EQ(result.GetObjects()[0].GetTag(), xmldef::output);
    EXPECT_EQ(result.GetObjects()[0].GetContent(), "heard the tone");

    // Asking for a result uses up the collected output. The second result still has its output
    // element, but an empty one.
    XmlObject second = test.GetTestResult();
    ASSERT_EQ(second.FindObjects(xmldef::output).size(), 1u);
    EXPECT_EQ(second.FindObjects(xmldef::output)[0].GetContent(), "");
}

TEST_F(TestResult, FailWithoutRecordedErrorStandsInMissingErrorDescription) {
    // No error was recorded beforehand, so the result must fill the gap with a placeholder
    // description.
    std::vector<XmlObject> errors = Errors(test.Fail());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].GetAttributeValue(xmldef::description), "Missing Error Description");
    EXPECT_EQ(test.GetStatus(), xmldef::failed);
    EXPECT_EQ(test.GetPercentComplete(), 100);
}

TEST_F(TestResult, FailAfterSetErrorObjectCarriesExactlyThatError) {
    VokError error("No signal", "left channel", "");
    test.SetErrorObject(error);
    std::string text = test.Fail();
    std::vector<XmlObject> errors = Errors(text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].GetAttributeValue(xmldef::description), "No signal");
    // The error element comes after the output element.
    XmlObject result(text);
    // Asserted, not just expected, because the next line indexes the second element.
    ASSERT_EQ(result.GetObjects().size(), 2u);
    EXPECT_EQ(result.GetObjects()[1].GetTag(), xmldef::error);
}

TEST_F(TestResult, FinalStatesAndTheirProgress) {
    // The three endings follow one another on the same object: Abort keeps the 40 reached here,
    // Pass moves it to 100 and Block puts it back to 0.
    test.SetProgress(40, 100);
    XmlObject aborted(test.Abort());
    EXPECT_EQ(aborted.GetAttributeValue(xmldef::currentState), xmldef::canceled);
    EXPECT_EQ(aborted.GetAttributeValue(xmldef::percentComplete), "40");
    XmlObject passed(test.Pass());
    EXPECT_EQ(passed.GetAttributeValue(xmldef::currentState), xmldef::passed);
    EXPECT_EQ(passed.GetAttributeValue(xmldef::percentComplete), "100");
    // Pending text that Block must drop, leaving an empty output element.
    test.Write("not for a blocked result");
    XmlObject blocked(test.Block());
    EXPECT_EQ(blocked.GetAttributeValue(xmldef::currentState), xmldef::blocked);
    EXPECT_EQ(blocked.GetAttributeValue(xmldef::percentComplete), "0");
    EXPECT_EQ(blocked.FindObjects(xmldef::output)[0].GetContent(), "");
}

// The error element's content: device description, the error's own text, the processor.
struct CompositionRow {
    // When false the test gets a null device, and deviceDescription must not show in the content
    // even if the row gives one.
    bool withDevice;
    const char* deviceDescription;
    const char* errorText;
    int cpu;
    const char* content;
};

// GoogleTest finds this by argument-dependent lookup and prints the expected content in place of
// the struct's raw bytes.
void PrintTo(const CompositionRow& row, std::ostream* out) { *out << "\"" << row.content << "\""; }

class TestResultComposition : public TestResult, public ::testing::WithParamInterface<CompositionRow> {};

TEST_P(TestResultComposition, ErrorContentNamesDeviceErrorAndProcessor) {
    const CompositionRow& row = GetParam();
    // The description and the processor number are set before the error is recorded, so that both
    // are in place when its content is put together.
    device.SetDescription(row.deviceDescription);
    ScriptedTest subject(row.withDevice ? &device : nullptr);
    subject.SetCpu(row.cpu);
    VokError error("Silence", row.errorText, "");
    subject.SetErrorObject(error);
    EXPECT_EQ(subject.ErrorObject().GetContent(), row.content);
    EXPECT_EQ(subject.ErrorObject().GetAttributeValue(xmldef::description), "Silence");
}

// The parts are joined by ", " and an empty part takes its separator with it: "" and "Silence" on
// processor 1 give "Silence, Ran on CPU 1". The processor part stays in each row, also for number
// 0.
INSTANTIATE_TEST_SUITE_P(Rows, TestResultComposition,
                         ::testing::Values(CompositionRow{true, "Speakers", "Silence", 2,
                                                          "Speakers, Silence, Ran on CPU 2"},
                                           CompositionRow{true, "", "Silence", 1, "Silence, Ran on CPU 1"},
                                           CompositionRow{true, "Speakers", "", 3, "Speakers, Ran on CPU 3"},
                                           CompositionRow{false, "Speakers", "", 0, "Ran on CPU 0"},
                                           CompositionRow{false, "", "Noise", 11, "Noise, Ran on CPU 11"}));

TEST_F(TestResult, HandleErrorNamesDeviceTestAndMessage) {
    XmlObject result(test.HandleError("bad pointer"));
    std::vector<XmlObject> errors = result.FindObjects(xmldef::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].GetAttributeValue(xmldef::description), "Velmora Diagnostics internal error");
    // Runs from the device's description and name through the test's name and the message to the
    // processor. Without a device the first two parts fall away. The 0 is the number held by a
    // test that has not run.
    EXPECT_EQ(errors[0].GetContent(), "Front speakers, speaker0, scriptedTest, bad pointer, Ran on CPU 0");
    ScriptedTest orphan;
    XmlObject orphanResult(orphan.HandleError("bad pointer"));
    EXPECT_EQ(orphanResult.FindObjects(xmldef::error)[0].GetContent(), "scriptedTest, bad pointer, Ran on CPU 0");
}

TEST_F(TestResult, ProcessorPrefixIsTranslated) {
    // The key ends in a blank and holds no number, as the number is added after translation. The
    // object has to live until the error is recorded, because its destructor resets the
    // translator.
    TranslationCatalog catalog({{"Ran on CPU ", "Lief auf Prozessor "}});
    // Stops here when msgfmt failed, since the comparison below would then fail for an unrelated
    // reason.
    ASSERT_TRUE(catalog.Compiled());
    test.SetCpu(4);
    VokError error("Silence", "Silence", "");
    test.SetErrorObject(error);
    EXPECT_EQ(test.ErrorObject().GetContent(), "Front speakers, Silence, Lief auf Prozessor 4");
}
