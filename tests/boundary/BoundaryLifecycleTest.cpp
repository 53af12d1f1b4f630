// The component's C boundary, driven through the built library as a host drives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <stack>
#include <string>
#include <unistd.h>

#include "common/XmlObject.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/machine/TempDirectory.h"

namespace {

using ResultStack = std::stack<char*, std::deque<char*> >;

// Any reply whose root tag is not "error" gives an empty string, so an ordinary answer fails the
// comparison with the expected description instead of passing unnoticed.
std::string ErrorDescription(const std::string& reply) {
    XmlObject element(reply);
    return element.GetTag() == "error" ? element.GetAttributeValue("description", "") : "";
}

}  // namespace

TEST(Boundary, AnswersUninitializedComponentBeforeInitialize) {
    ComponentBoundary component;
    EXPECT_FALSE(component.IsInitialized());
    EXPECT_EQ(ErrorDescription(component.Execute("<getDiagVersion/>")), "Uninitialized Test Component");
    EXPECT_EQ(ErrorDescription(component.Register(&ScriptedHost::Callback)), "Uninitialized Test Component");
    component.Uninitialize("<config/>");  // nothing to do, nothing to crash
    EXPECT_FALSE(component.IsInitialized());
}

TEST(Boundary, ExportsTheVersionBanner) {
    ComponentBoundary component;
    EXPECT_EQ(*component.vok_version, "TarvexVersion 8.3.0.3320A (x86_64)");
}

TEST(Boundary, SetCallbackConfirmsWithSuccess) {
    ComponentBoundary component;
    component.Initialize("<config/>");
    XmlObject reply(component.Register(&ScriptedHost::Callback));
    EXPECT_EQ(reply.GetTag(), "diagOutput");
    EXPECT_EQ(reply.GetAttributeValue("type", ""), "setCallback");
    EXPECT_EQ(reply.GetAttributeValue("status", ""), "Success");
}

TEST(Boundary, ReleasesRepliesInReverseOrder) {
    ComponentBoundary component;
    component.Initialize("<config/>");
    // The cast is unchecked: ResultStack has to name the same container type the library uses, or
    // every access below is undefined.
    auto* stack = static_cast<ResultStack*>(component.Symbol("executeXMLCommandResultStack"));
    char* first = component.ExecuteXMLCommand("<getDiagVersion/>");
    char* second = component.ExecuteXMLCommand("<nonsense/>");
    // This must stop the test on a mismatch, since top() on an empty stack is undefined.
    ASSERT_EQ(stack->size(), 2u);
    EXPECT_EQ(stack->top(), second);
    EXPECT_STREQ(first, "<diagVersion>8.3.0.3320A (x86_64)</diagVersion>");
    // The call takes no pointer, so the newest reply goes first: `second` is released here and
    // must not be read again, while `first` stays valid until the next call.
    component.FreeLastExecuteXMLCommandResult();
    ASSERT_EQ(stack->size(), 1u);
    EXPECT_EQ(stack->top(), first);
    component.FreeLastExecuteXMLCommandResult();
    EXPECT_TRUE(stack->empty());
    component.FreeLastExecuteXMLCommandResult();  // nothing outstanding: no effect
    component.FreeLastSetCallbackResult();
    EXPECT_TRUE(stack->empty());
}

TEST(Boundary, SecondInitializeDiscardsTheFirstComponentUnsaved) {
    TempDirectory directory;
    std::string file = directory.Path() + "/component.dat";
    ComponentBoundary component;
    component.Initialize(("<config persistentFilename=\"" + file + "\"/>").c_str());
    component.Initialize("<config/>");
    EXPECT_TRUE(component.IsInitialized());
    // The directory is fresh, so the file could exist here only if replacing the first component
    // had saved it.
    EXPECT_NE(access(file.c_str(), F_OK), 0);
    // The component now in place was configured without a file name and null supplies none, so
    // ending it must not create the file either.
    component.Uninitialize(nullptr);
    EXPECT_FALSE(component.IsInitialized());
    EXPECT_NE(access(file.c_str(), F_OK), 0);
}

TEST(Boundary, NullAndUnreadableConfigurationsGiveAComponent) {
    ComponentBoundary component;
    // The cast is needed because a bare nullptr has its own type, and the list's element type
    // could then not be deduced.
    for (const char* config :
         {static_cast<const char*>(nullptr), "", "not xml at all <", "<config debugEnabled=\"true\"/>"}) {
        // There is no Uninitialize between passes, so from the second configuration on this also
        // replaces a live component.
        component.Initialize(config);
        EXPECT_TRUE(component.IsInitialized());
        EXPECT_EQ(component.Execute("<getDiagVersion/>"), "<diagVersion>8.3.0.3320A (x86_64)</diagVersion>");
    }
}
