/*
 * Checks which fields survive when a test object is copied and when it is written to a persistent
 * stream and read back. The fixture first sends a scripted test through a failing run, so that the
 * fields hold values worth comparing. ExpectSameRunFields covers the fields common to both ways,
 * and the cases then check where they part, such as the error and the LED request, which only the
 * copy keeps.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Persist.h"
#include "common/TimeUtils.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "test/ConcurrentPrompt.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/test/RunFixtures.h"
#include "tests/test/ScriptedTest.h"

namespace {

class TestCopy : public ComponentFixture {
protected:
    // A test after a failed run with prompts set up: every field away from its default.
    void SetUp() override {
        // Has to come first: it installs the component and the host callback through which the run
        // below sends its events.
        ComponentFixture::SetUp();
        test.Flag(xmldef::interactive) = true;
        test.Flag(xmldef::quick) = true;
        // Limits the run to a single try, which is why a current try of 1 is expected later
        // although a request without retries otherwise allows two.
        test.Flag(xmldef::romTest) = true;
        test.SetDisableUITime(12);
        test.SetUnavailable("No fixture");
        test.SetBlankPromptTitle(true);
        test.script = {TryAction::vokError};
        // Set before the scripted error is thrown, so the caption stays on the failed test.
        test.onBody = [](ScriptedTest& self) { self.SetOperationCaption("Measuring"); };
        XmlObject request;
        request.SetTag(xmldef::runTest);
        request.SetAttribute(xmldef::loop, "3");
        request.SetAttribute(xmldef::recordNum, "9");
        request.SetAttribute(xmldef::superLedTest, "1");
        test.Run(request);
        // Leaves output pending in the object; without it, the empty output expected of the copy
        // and of the loaded test would prove nothing.
        test.Write("unreported output");
    }

    ScriptedTest test{&device};
};

// The fields the copy and the saved record both keep.
void ExpectSameRunFields(ScriptedTest& copy, ScriptedTest& original) {
    EXPECT_EQ(copy.GetName(), original.GetName());
    EXPECT_EQ(copy.GetDevice(), original.GetDevice());
    // The literals here come from the request in SetUp, so a value lost from both objects is
    // noticed too.
    EXPECT_EQ(copy.GetLoop(), 3);
    EXPECT_EQ(copy.GetRecordNum(), 9);
    EXPECT_EQ(copy.GetRetries(), original.GetRetries());
    EXPECT_EQ(copy.GetCurrentTry(), 1);
    EXPECT_EQ(copy.GetCaption(), "Scripted test");
    EXPECT_EQ(copy.GetDescription(), "Follows its script");
    EXPECT_EQ(copy.GetStatus(), original.GetStatus());
    // Keeps the comparison above from passing on two empty statuses.
    EXPECT_NE(copy.GetStatus(), "");
    EXPECT_EQ(copy.GetPercentComplete(), 100);
    EXPECT_EQ(copy.GetCpu(), original.GetCpu());
    EXPECT_EQ(copy.GetXmlString(), original.GetXmlString());
    EXPECT_EQ(copy.CreateEventObject(xmldef::diagUpdate).GetAttributeValue(xmldef::OperationCaption), "Measuring");
}

}  // namespace

TEST_F(TestCopy, CopyKeepsRunFieldsButNotOutputOrPrompts) {
    test.SetParameters();
    std::vector<std::string> choices = {"Yes"};
    ASSERT_TRUE(WaitUntilFinished(test.ConcurrentPromptUser("Ready?", choices, "button", "500", "200")));
    // Lets the timer run on before copying. The copy must show at least 0.015 s at the end,
    // whereas a timer restarted by the copy would show almost nothing.
    SleepMS(20);
    ScriptedTest copy(test);
    ExpectSameRunFields(copy, test);
    EXPECT_TRUE(copy.IsSuperLedRequested());
    EXPECT_EQ(copy.ErrorObject().GetXmlString(), test.ErrorObject().GetXmlString());
    EXPECT_EQ(copy.ConcurrentPromptCount(), 0u);
    EXPECT_EQ(test.ConcurrentPromptCount(), 1u);
    ASSERT_NE(copy.GetPrompt(), nullptr);
    // The copy must have a prompt object of its own and not share the original's pointer.
    EXPECT_NE(copy.GetPrompt(), test.GetPrompt());
    EXPECT_EQ(copy.Parameters().GetParameters(), test.Parameters().GetParameters());
    EXPECT_EQ(copy.GetTestResult().FindObjects(xmldef::output)[0].GetContent(), "");
    EXPECT_GE(copy.Timer().GetElapsedSeconds(), 0.015);
}

TEST_F(TestCopy, SavedRecordKeepsTheListedFieldsOnly) {
    TempDirectory directory;
    std::string path = directory.Path() + "/test.dat";
    {
        optstream out(path.c_str());
        // The device goes first and the test second, and reading keeps that order. The test's
        // device reference must then lead to the very object read back, not to a second one.
        out << static_cast<const Persistent*>(&device);
        out << static_cast<const Persistent&>(test);
        // Closed by hand so that a failed write of buffered data shows in good() and the file is
        // complete before it is read.
        out.close();
        ASSERT_TRUE(out.good());
    }
    iptstream in(path.c_str());
    Persistent* readDevice = nullptr;
    in >> readDevice;
    ASSERT_NE(readDevice, nullptr);
    ScriptedTest loaded;
    in >> static_cast<Persistent&>(loaded);
    EXPECT_EQ(loaded.GetDevice(), readDevice);
    EXPECT_EQ(loaded.GetDevice()->GetName(), "speaker0");
    EXPECT_EQ(loaded.GetName(), "scriptedTest");
    EXPECT_EQ(loaded.GetLoop(), 3);
    EXPECT_EQ(loaded.GetStatus(), xmldef::failed);
    EXPECT_EQ(loaded.CreateEventObject(xmldef::diagUpdate).GetAttributeValue(xmldef::OperationCaption), "Measuring");
    EXPECT_EQ(loaded.GetCpu(), test.GetCpu());
    EXPECT_TRUE(loaded.IsInteractive());
    EXPECT_TRUE(loaded.IsRomTest());
    // Same flags, disableUITime and unavailable; no parameters were written.
    EXPECT_EQ(XmlObject(loaded.GetXmlString()).GetAttributes(), XmlObject(test.GetXmlString()).GetAttributes());
    // Not saved: output, error, the prompt title flag and the LED request.
    EXPECT_EQ(loaded.ErrorObject().GetTag(), "");
    EXPECT_FALSE(loaded.IsSuperLedRequested());
    EXPECT_EQ(loaded.GetTestResult().FindObjects(xmldef::output)[0].GetContent(), "");
    loaded.Flag(xmldef::interactive) = true;
    loaded.PromptUser("Ready?", "OK");
    // The original had its blank title flag set; the loaded test did not get it, so its prompt
    // carries no title attribute.
    EXPECT_FALSE(XmlObject(host.EventsTagged(xmldef::diagPrompt).back()).FindAttribute(xmldef::titleCaption));
    // Reading through a pointer created this device and the test case has to free it. `loaded`
    // points at the same object, so ask it for nothing about its device from here on.
    delete readDevice;
}

TEST_F(TestCopy, CanceledMarkIsSavedAndNoDeviceReadsAsNone) {
    // Canceled without being run, because a run clears an earlier cancel.
    ScriptedTest orphan;
    orphan.Cancel();
    TempDirectory directory;
    std::string path = directory.Path() + "/test.dat";
    {
        optstream out(path.c_str());
        out << static_cast<const Persistent&>(orphan);
    }
    iptstream in(path.c_str());
    ScriptedTest loaded;
    in >> static_cast<Persistent&>(loaded);
    EXPECT_TRUE(loaded.IsCanceled());
    EXPECT_EQ(loaded.GetDevice(), nullptr);
}
