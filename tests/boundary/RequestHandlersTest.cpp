// The replies of run, cancel, diagnosis and device-action requests through the built library,
// and the events a host sees around a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/XmlObject.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/ScriptedHost.h"
#include "tests/harness/SimulatedMachine.h"

namespace {

// Sends XML command strings to the component and checks three things: the reply, the events the
// scripted host recorded, and a marker file in the simulated machine's directory. The fixture
// initializes the component, registers the host's callback and sends an id command before each
// test, so a test body starts with a registered component. Event checks compare the host's count
// before and after a command, because setup may already have produced some.
class RequestHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        component.Initialize("<config component=\"vudozeraze.so\"/>");
        component.Register(&ScriptedHost::Callback);
        component.Execute("<id/>");
    }
    void TearDown() override {
        // The environment belongs to the process, not to the fixture, so a value set by one test
        // would still be there for the next. The variables stay defined but empty.
        setenv("VOKCOMMON_FACTORY", "", 1);
        setenv("VOKCOMMON_DIAGS_MEDIA", "", 1);
    }

    // Keeps the order GetAttributes yields, so comparing the whole list checks names, values,
    // order and the absence of extra attributes at once.
    std::vector<std::string> Attributes(const XmlObject& element) {
        std::vector<std::string> names;
        for (const auto& attribute : element.GetAttributes()) names.push_back(attribute.first + "=" + attribute.second);
        return names;
    }

    // Adds one entry for each diagEvent, even one without a caption, so an index here also fits
    // the list from EventsTagged("diagEvent"). The start event's description is looked up that
    // way.
    std::vector<std::string> EventCaptions() {
        std::vector<std::string> captions;
        for (const std::string& event : host.EventsTagged("diagEvent"))
            captions.push_back(XmlObject(event).GetAttributeValue("caption", ""));
        return captions;
    }

    bool MarkerExists() const {
        return access((machine.Directory() + "/vudozeraze.so.failure.version").c_str(), F_OK) == 0;
    }

    // Members are destroyed in reverse order, so the component goes first, while the host whose
    // callback it holds and the machine still exist. Keep it declared last.
    SimulatedMachine machine;
    ScriptedHost host;
    ComponentBoundary component;
};

}  // namespace

TEST_F(RequestHandlers, RunOnAMissingDeviceOrTestIsAFailedResultWithItsError) {
    setenv("VOKCOMMON_FACTORY", "1", 1);
    setenv("VOKCOMMON_DIAGS_MEDIA", "1", 1);
    struct Case {
        const char* device;
        const char* test;
        const char* error;
    } cases[] = {{"Audio9", "wavePlayTest", "Device not found"},
                 {"Audio0", "noSuchTest", "Test not found"},
                 {"Audio0", "", "Test not found"}};
    for (const Case& c : cases) {
        // Taken again for each row, so an event is charged to the request that caused it.
        std::size_t eventsBefore = host.Events().size();
        XmlObject reply(component.Execute(std::string("<runTest device=\"") + c.device + "\" test=\"" + c.test +
                                          "\" component=\"vudozeraze.so\"/>"));
        EXPECT_EQ(reply.GetTag(), "testResult");
        // The requested names come back even when nothing matches them: the third row's empty test
        // name is expected as "test=" with nothing after it.
        EXPECT_EQ(Attributes(reply),
                  (std::vector<std::string>{std::string("device=") + c.device, std::string("test=") + c.test,
                                            "component=vudozeraze.so", "currentState=failed"}));
        // The size is asserted because the next line indexes the first element.
        ASSERT_EQ(reply.FindObjects("error").size(), 1u);
        XmlObject error = reply.FindObjects("error")[0];
        EXPECT_EQ(error.GetAttributeValue("description", ""), c.error);
        ASSERT_EQ(error.FindObjects("crossReference").size(), 1u);
        EXPECT_EQ(error.FindObjects("crossReference")[0].GetAttributeValue("class", ""), "frontEnd");
        EXPECT_EQ(host.Events().size(), eventsBefore) << "no event before the test is found";
    }
    // Checked once after all three rows, so it shows that a marker was left but not by which
    // request.
    EXPECT_TRUE(MarkerExists()) << "a failed run leaves the marker on factory boot media";
}

// The three outcomes differ in their root element: testResult for a missing device, a bare error
// for a missing test, diagOutput for an idle test.
TEST_F(RequestHandlers, CancelRepliesHaveTheirOwnShapes) {
    setenv("VOKCOMMON_FACTORY", "1", 1);
    setenv("VOKCOMMON_DIAGS_MEDIA", "1", 1);
    std::size_t eventsBefore = host.Events().size();
    XmlObject missingDevice(
        component.Execute("<cancelTest device=\"Audio9\" test=\"wavePlayTest\" component=\"vudozeraze.so\"/>"));
    EXPECT_EQ(missingDevice.GetTag(), "testResult");
    EXPECT_FALSE(missingDevice.FindAttribute("currentState"));
    EXPECT_EQ(missingDevice.FindObjects("error").at(0).GetAttributeValue("description", ""), "Device not found");
    EXPECT_EQ(host.Events().size(), eventsBefore);
    // Has to come before the runTest below, since a failing run could leave the marker itself.
    EXPECT_FALSE(MarkerExists()) << "a cancel on a missing device is no failure";

    XmlObject missingTest(component.Execute("<cancelTest device=\"Audio0\" test=\"noSuchTest\"/>"));
    EXPECT_EQ(missingTest.GetTag(), "error");
    EXPECT_EQ(missingTest.GetAttributeValue("description", ""), "Test not found");

    // An idle test: the confirmation carries the numbers of its latest run.
    component.Execute("<runTest device=\"Audio0\" test=\"waveRecordTest\" loop=\"3\" recordNum=\"7\" retries=\"0\"/>");
    XmlObject idle(component.Execute("<cancelTest device=\"Audio0\" test=\"waveRecordTest\"/>"));
    EXPECT_EQ(idle.GetTag(), "diagOutput");
    // The list is exact, so the run's retries setting must not come back beside loop and
    // recordNum.
    EXPECT_EQ(Attributes(idle),
              (std::vector<std::string>{"loop=3", "recordNum=7", "type=cancelTest", "status=Success"}));
}

TEST_F(RequestHandlers, ARunIsBracketedByItsStartAndStateEvents) {
    host.AnswerPrompts({"0"});
    XmlObject reply(component.Execute("<runTest device=\"Audio0\" test=\"waveRecordTest\" retries=\"0\"/>"));
    EXPECT_EQ(reply.GetAttributeValue("currentState", ""), "failed");
    std::vector<std::string> events = host.EventsTagged("diagEvent");
    // Start and end must be separate events, and back() below needs a list that is not empty.
    ASSERT_GE(events.size(), 2u);
    std::vector<std::string> captions = EventCaptions();
    auto started = std::find(captions.begin(), captions.end(), "Test Started");
    ASSERT_NE(started, captions.end());
    EXPECT_EQ(captions.back(), "Test failed");
    XmlObject last(events.back());
    std::string description = last.GetAttributeValue("description", "");
    // A reverse search from position 0 can match only at the start, so this is a prefix test; the
    // text after the semicolon is left open.
    EXPECT_EQ(description.rfind("Audio device 1 - Wave record test;", 0), 0u) << description;
    EXPECT_EQ(XmlObject(events[started - captions.begin()]).GetAttributeValue("description", ""),
              "Audio device 1 - Wave record test");
}

TEST_F(RequestHandlers, DiagnosisOfADeviceWithoutDiagnosesPassesEmpty) {
    std::size_t eventsBefore = host.Events().size();
    XmlObject result(component.Execute("<runDiagnosis device=\"intspk0\"/>"));
    EXPECT_EQ(result.GetTag(), "diagnosisResult");
    EXPECT_EQ(result.GetAttributeValue("device", ""), "intspk0");
    EXPECT_EQ(result.GetAttributeValue("caption", ""), "Device Diagnosis for Internal speaker");
    EXPECT_EQ(result.GetAttributeValue("currentState", ""), "passed");
    EXPECT_EQ(result.GetAttributeValue("testTime", ""), "00:00:00");
    EXPECT_TRUE(result.GetObjects().empty());
    EXPECT_EQ(host.Events().size(), eventsBefore);

    // A missing device changes the root element: diagnosisResult moves into the type attribute of
    // a diagOutput.
    XmlObject missing(component.Execute("<runDiagnosis device=\"Audio9\" component=\"vudozeraze.so\"/>"));
    EXPECT_EQ(missing.GetTag(), "diagOutput");
    EXPECT_EQ(Attributes(missing), (std::vector<std::string>{"type=diagnosisResult", "component=vudozeraze.so",
                                                             "device=Audio9", "currentState=failed"}));
    EXPECT_EQ(missing.FindObjects("error").at(0).GetAttributeValue("description", ""), "Device not found");
    // The reply is empty for an absent and a present device alike, so it cannot tell the two
    // apart.
    EXPECT_EQ(component.Execute("<deviceAction device=\"Audio9\"/>"), "");
    EXPECT_EQ(component.Execute("<deviceAction device=\"Audio0\"/>"), "");
}
