// Cancel requests racing test runs, as a host sends them: from a second host thread while the
// run command is still executing, and re-entrantly from inside the host's callback. Whatever
// the timing, a run ends canceled or as the test itself would end, and nothing is lost.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/StringUtils.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "core/Exports.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/boundary/LoadScale.h"
#include "tests/harness/QuickTests.h"
#include "tests/harness/SimulatedMachine.h"

namespace {

const int cancelRequests = ScaledCount(1000);

// The host's callback: answers every prompt with the first button, counts prompts, and runs
// an extra action for each one (a re-entrant cancel, say) before it answers.
struct RaceHost {
    static char* Callback(const char* xml) {
        if (!xml || std::strncmp(xml, "<diagPrompt", 11) != 0) return nullptr;
        ++prompts;
        if (onPrompt) onPrompt();
        return stringdup("<reply value=\"0\"/>");
    }
    static std::atomic<int> prompts;
    static std::function<void()> onPrompt;
};
std::atomic<int> RaceHost::prompts{0};
std::function<void()> RaceHost::onPrompt;

std::string StateOf(const std::string& reply) {
    try {
        return XmlObject(reply).GetAttributeValue(xmldef::currentState, "(none)");
    } catch (...) {
        return "(not XML)";
    }
}

class CancelRace : public ::testing::Test {
protected:
    void SetUp() override {
        component.Initialize("<config component=\"vudozeraze.so\"/>");
        component.Register(&RaceHost::Callback);
        ASSERT_NO_FATAL_FAILURE(ChooseTest());
    }
    void TearDown() override { RaceHost::onPrompt = nullptr; }

    // The fastest quick test that asks the operator something, with the state it ends in
    // when nobody cancels it.
    void ChooseTest() {
        CommandRunner run = [this](const std::string& command) { return component.Execute(command); };
        for (const TestTarget& candidate : QuickTests(run, quickRunBudget)) {
            RaceHost::prompts = 0;
            naturalState = StateOf(run(RunTestCommand(candidate, "retries=\"1\"")));
            if (RaceHost::prompts == 0) continue;
            runCommand = RunTestCommand(candidate, "retries=\"1\"");
            cancelCommand = "<cancelTest device=\"" + candidate.device + "\" test=\"" + candidate.test + "\"/>";
            return;
        }
        FAIL() << "no quick test that prompts";
    }

    SimulatedMachine machine{SimulatedMachine::Player::None};
    ComponentBoundary component;
    std::string runCommand;
    std::string cancelCommand;
    std::string naturalState;
};

}  // namespace

TEST_F(CancelRace, CancelsFromAnotherThreadEndEachRunCanceledOrAsTheTestWould) {
    std::atomic<bool> cancelling{true};
    std::map<std::string, int> states;
    std::thread runner([&] {
        while (cancelling) ++states[StateOf(component.Execute(runCommand))];
    });
    int confirmed = 0;
    for (int i = 0; i < cancelRequests; ++i) {
        if (XmlObject(component.Execute(cancelCommand)).GetTag() == xmldef::diagOutput) ++confirmed;
        std::this_thread::sleep_for(std::chrono::microseconds(i % 7 * 100));
    }
    cancelling = false;
    runner.join();
    EXPECT_EQ(confirmed, cancelRequests);
    int others = 0;
    for (const auto& [state, count] : states)
        if (state != xmldef::canceled && state != naturalState) others += count;
    EXPECT_EQ(others, 0) << "runs that ended neither canceled nor " << naturalState;
    EXPECT_GT(states[xmldef::canceled], 0) << "no cancel reached a run";
    EXPECT_EQ(StateOf(component.Execute(runCommand)), naturalState) << "a later run is not canceled";
}

TEST_F(CancelRace, ReentrantCancelAtAPromptAlwaysEndsCanceled) {
    RaceHost::onPrompt = [this] { component.Execute(cancelCommand); };
    std::map<std::string, int> states;
    for (int i = 0; i < cancelRequests; ++i) ++states[StateOf(component.Execute(runCommand))];
    EXPECT_EQ(states[xmldef::canceled], cancelRequests) << "other states: " << states.size() - 1;
}

// A host may end one of its threads with pthread_cancel while that thread waits inside a run
// (in the host's own callback, say): the unwind has to pass through the component, which must
// free the device and go on working.
TEST_F(CancelRace, HostThreadCancelledInsideARunUnwindsAndLeavesTheDeviceFree) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::atomic<bool> waiting{false};
    RaceHost::onPrompt = [&] {
        waiting = true;
        char byte;
        for (;;) (void)read(ends[0], &byte, 1);  // a cancellation point; nothing is ever written
    };
    struct Call {
        ComponentBoundary* component;
        const std::string* command;
    } call{&component, &runCommand};
    pthread_t host;
    auto body = [](void* argument) -> void* {
        Call* call = static_cast<Call*>(argument);
        call->component->Execute(*call->command);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&host, nullptr, body, &call), 0);
    while (!waiting) std::this_thread::yield();
    ASSERT_EQ(pthread_cancel(host), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(host, &result), 0);
    RaceHost::onPrompt = nullptr;
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_EQ(StateOf(component.Execute(runCommand)), naturalState) << "the device was left busy";
}

// The result stack is shared: a reply freed by one host thread must be that thread's own,
// or the other thread's reply is released under its feet.
TEST_F(CancelRace, EachThreadFreesItsOwnReply) {
    auto* stack = static_cast<ResultStack*>(component.Symbol("executeXMLCommandResultStack"));
    char* first = component.ExecuteXMLCommand("<getDiagVersion/>");
    char* second = nullptr;
    std::thread([&] { second = component.ExecuteXMLCommand(cancelCommand.c_str()); }).join();
    ASSERT_EQ(stack->size(), 2u);
    component.FreeLastExecuteXMLCommandResult();
    ASSERT_EQ(stack->size(), 1u);
    EXPECT_EQ(stack->top(), second) << "the first thread freed the second thread's reply";
    EXPECT_EQ(XmlObject(second).GetTag(), xmldef::diagOutput);
    std::thread([&] { component.FreeLastExecuteXMLCommandResult(); }).join();
    EXPECT_TRUE(stack->empty());
    (void)first;
}
