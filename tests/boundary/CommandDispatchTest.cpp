// Command dispatch and its error replies, through the built library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/ScriptedHost.h"

namespace {

class Dispatch : public ::testing::Test {
protected:
    // Initialize has to come first, because an uninitialized component answers the registration
    // with an error. The component name given here is the one expected back in the events.
    void SetUp() override {
        component.Initialize("<config component=\"vudozeraze.so\"/>");
        component.Register(&ScriptedHost::Callback);
    }

    // Members are destroyed in reverse order, so the host declared first outlives the component
    // that holds its callback.
    ScriptedHost host;
    ComponentBoundary component;
};

constexpr char versionReply[] = "<diagVersion>8.3.0.3320A (x86_64)</diagVersion>";

}  // namespace

TEST_F(Dispatch, VersionMatchesInAnyLetterCaseAndSendsNoEvent) {
    for (const char* command :
         {"<getDiagVersion/>", "<GETDIAGVERSION/>", "<getdiagversion foo=\"1\"></getdiagversion>"})
        EXPECT_EQ(component.Execute(command), versionReply) << command;
    // SetUp registered a callback, so an empty list means that no event was sent, not that one
    // could not be delivered.
    EXPECT_TRUE(host.Events().empty());
}

TEST_F(Dispatch, VersionNeedsNoCallback) {
    // Null takes away the callback that SetUp installed.
    component.Register(nullptr);
    EXPECT_EQ(component.Execute("<getDiagVersion/>"), versionReply);
}

TEST_F(Dispatch, UnknownTagIsAnInvalidCommandWithItsErrorEvent) {
    XmlObject reply(component.Execute("<makeCoffee strength=\"9\"/>"));
    EXPECT_EQ(reply.GetTag(), "error");
    EXPECT_EQ(reply.GetAttributeValue("description", ""), "Invalid Command");
    // The content is the tag name exactly as it was sent, without the strength attribute.
    EXPECT_EQ(reply.GetContent(), "makeCoffee");
    std::vector<std::string> events = host.EventsTagged("diagEvent");
    ASSERT_EQ(events.size(), 1u);
    XmlObject event(events[0]);
    EXPECT_EQ(event.GetAttributeValue("component", "-"), "vudozeraze.so");
    EXPECT_EQ(event.GetAttributeValue("caption", ""), "Error");
    // The event joins the reply's description and content with a semicolon, after a " - " that has
    // nothing in front of it here.
    EXPECT_EQ(event.GetAttributeValue("description", ""), " - Invalid Command;makeCoffee");
}

TEST_F(Dispatch, TextThatIsNotACommandGetsAnErrorElement) {
    // The inputs fail in different ways: no text, no markup, a tag cut short, wrongly nested tags,
    // and bytes that XML does not allow.
    for (const char* text : {"", "garbage", "<unclosed", "<a><b></a>", "\x01\x02\xff"}) {
        XmlObject reply(component.Execute(text));
        EXPECT_EQ(reply.GetTag(), "error") << text;
        EXPECT_EQ(reply.GetAttributeValue("description", ""), "Invalid Command") << text;
    }
    // Null is a case apart from the empty string above, but has to end in the same description.
    XmlObject reply(component.Execute(static_cast<const char*>(nullptr)));
    EXPECT_EQ(reply.GetAttributeValue("description", ""), "Invalid Command");
    // A good command after all the bad ones shows that none of them left the component unable to
    // answer.
    EXPECT_EQ(component.Execute("<getDiagVersion/>"), versionReply);
}

TEST_F(Dispatch, ErrorsWithoutACallbackStillGetAnErrorReply) {
    component.Register(nullptr);
    XmlObject unknown(component.Execute("<makeCoffee/>"));
    EXPECT_EQ(unknown.GetAttributeValue("description", ""), "Invalid Command");
    // Identification writes an event first, which cannot be sent without a callback.
    XmlObject id(component.Execute("<id/>"));
    EXPECT_EQ(id.GetAttributeValue("description", ""), "Event callback not registered!");
    EXPECT_TRUE(host.Events().empty());
}

TEST_F(Dispatch, DiagRunCommandsAndDeviceActionReplyEmpty) {
    // An empty reply is the expected result here, not an error: nested content makes no
    // difference, nor does a device name that no identification has produced.
    for (const char* command :
         {"<diagRunBegin/>", "<diagRunEnd><diagRun id=\"1\"/></diagRunEnd>",
          "<diagRunBegin><x><diagRun/></x></diagRunBegin>", "<deviceAction device=\"nothing0\"/>"})
        EXPECT_EQ(component.Execute(command), "") << command;
}

TEST_F(Dispatch, CatalogAndIdentifyAnnounceThemselves) {
    component.Execute("<catalog/>");
    component.Execute("<ID/>");
    std::vector<std::string> events = host.EventsTagged("diagEvent");
    // Only a lower bound is checked, as the two commands may send further events. The catalog ran
    // first, so its announcement must be the first event, while the discovery one may stand
    // anywhere in the list.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(XmlObject(events.front()).GetAttributeValue("caption", ""), "Building Catalog");
    bool discoveryAnnounced = false;
    for (const std::string& event : events)
        discoveryAnnounced |= XmlObject(event).GetAttributeValue("caption", "") == "Device Discovery Started";
    EXPECT_TRUE(discoveryAnnounced);
}
