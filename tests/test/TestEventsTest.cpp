/*
 * Drives a ScriptedTest through its hooks or a script and checks which event elements reach the
 * host, in what order and with what attributes. A run opens with a running update, sends one more
 * for each progress or caption change, and closes with a passed or failed one, while blocked and
 * canceled runs get no closing update. The host's record keeps growing within a case, so a second
 * run's events follow those of the first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "tests/test/RunFixtures.h"
#include "tests/test/ScriptedTest.h"

namespace {

class TestEvents : public ComponentFixture {
protected:
    // The loop and record numbers are arbitrary, but they must match the loop="2" and
    // recordNum="5" in the expected texts. Each case keeps the request in a variable because Run
    // writes the current try back into it.
    XmlObject Request() {
        XmlObject request;
        request.SetTag(xmldef::runTest);
        request.SetAttribute(xmldef::loop, "2");
        request.SetAttribute(xmldef::recordNum, "5");
        return request;
    }

    ScriptedTest test{&device};
};

}  // namespace

TEST_F(TestEvents, HostReceivesEveryEventOfOneRunInOrder) {
    test.Flag(xmldef::interactive) = true;
    std::string stateDuringPrompt;
    // The status has to be sampled while the prompt is open, since it has already moved on to
    // passed when Run returns. Searching backwards from position 0 matches only an event that
    // starts with the prompt tag.
    host.OnEvent([&](const std::string& event) {
        if (event.rfind("<diagPrompt", 0) == 0) stateDuringPrompt = test.GetStatus();
        return std::string();
    });
    int answer = -1;
    test.onBody = [&](ScriptedTest& self) {
        // One of three steps gives 33 percent. The caption change then sends its own update, which
        // repeats the 33.
        self.SetProgress(1, 3);
        self.SetOperationCaption("Playing tone");
        answer = self.PromptUser("Did you hear a tone?", "Yes", "No");
    };
    host.AnswerPrompts({"1"});
    XmlObject request = Request();
    std::string result = test.Run(request);

    const std::string update = "<diagUpdate device=\"speaker0\" test=\"scriptedTest\" percentComplete=\"";
    // Waiting for the user sends no update of its own: only the diagEvent and the prompt lie
    // between the caption update and the closing one.
    const std::vector<std::string> expected = {
        update + "0\" currentState=\"running\" loop=\"2\" recordNum=\"5\" OperationCaption=\"\"/>",
        update + "33\" currentState=\"running\" loop=\"2\" recordNum=\"5\" OperationCaption=\"\"/>",
        update + "33\" currentState=\"running\" loop=\"2\" recordNum=\"5\" OperationCaption=\"Playing tone\"/>",
        "<diagEvent component=\"rodadev\" caption=\"Test Prompts User\" "
        "description=\"Speakers - Scripted test;Did you hear a tone?\"/>",
        "<diagPrompt test=\"scriptedTest\" device=\"speaker0\" type=\"button\" width=\"500\" height=\"200\" "
        "loop=\"2\" recordNum=\"5\">Did you hear a tone?<option caption=\"Yes\"/><option caption=\"No\"/></diagPrompt>",
        update + "100\" currentState=\"passed\" loop=\"2\" recordNum=\"5\" OperationCaption=\"Playing tone\"/>",
    };
    EXPECT_EQ(host.Events(), expected);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(stateDuringPrompt, xmldef::waitingForPrompt);
    XmlObject reply(result);
    EXPECT_EQ(reply.GetTag(), xmldef::testResult);
    EXPECT_EQ(reply.GetAttributeValue(xmldef::currentState), xmldef::passed);
}

TEST_F(TestEvents, FailedRunEndsWithOneHundredPercentUpdate) {
    test.script = {TryAction::vokError};
    XmlObject request = Request();
    request.SetAttribute(xmldef::retries, "1");
    test.Run(request);
    std::vector<XmlObject> events = EventElements();
    // Two tries still give two events, the opening and the closing update, so a retry is not
    // announced.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].GetAttributeValue(xmldef::currentState), xmldef::running);
    EXPECT_EQ(events[1].GetAttributeValue(xmldef::currentState), xmldef::failed);
    EXPECT_EQ(events[1].GetAttributeValue(xmldef::percentComplete), "100");
}

TEST_F(TestEvents, BlockedAndCanceledRunsSendNoClosingUpdate) {
    test.locks = true;
    device.SetBusyFlag(true);
    XmlObject request = Request();
    test.Run(request);
    ASSERT_EQ(EventElements().size(), 1u);
    EXPECT_EQ(EventElements()[0].GetAttributeValue(xmldef::currentState), xmldef::blocked);

    device.SetBusyFlag(false);
    test.onSetup = [](ScriptedTest& self) { self.Cancel(); };
    test.Run(request);
    std::vector<XmlObject> events = EventElements();
    // One of the two is the blocked event of the first run. The canceled run added only its
    // opening update.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].GetAttributeValue(xmldef::currentState), xmldef::running);
}

TEST_F(TestEvents, WithoutComponentNothingIsSentAndFieldsStillChange) {
    pTestComponent = nullptr;
    test.SetProgress(1, 4);
    test.SetOperationCaption("Recording");
    EXPECT_EQ(test.GetPercentComplete(), 25);
    EXPECT_EQ(test.CreateEventObject(xmldef::diagUpdate).GetAttributeValue(xmldef::OperationCaption), "Recording");
    EXPECT_TRUE(host.Events().empty());
}

TEST_F(TestEvents, ProgressIsTruncatedAndAnEmptyTotalMeansDone) {
    const struct {
        unsigned int done, total;
        int percent;
    } rows[] = {{1, 3, 33}, {2, 3, 66}, {3, 0, 100}, {0, 0, 100}, {0, 7, 0}, {7, 7, 100}};
    for (const auto& row : rows) {
        test.SetProgress(row.done, row.total);
        EXPECT_EQ(test.GetPercentComplete(), row.percent) << row.done << "/" << row.total;
        EXPECT_EQ(XmlObject(host.Events().back()).GetAttributeValue(xmldef::percentComplete),
                  std::to_string(row.percent));
    }
}
