/*
 * Exercises prompts that wait for the operator on their own thread while the test that asked goes
 * on. The fixture routes the host's prompt events to an Operator, whose callback blocks until the
 * test body supplies a reply. Most bodies therefore start a prompt, wait until it is shown, answer
 * it, and wait for it to finish before reading the result. The Operator's two strings are shared
 * between threads and guarded by one mutex. Further cases cover prompts that fail, a test deleted
 * with its prompt still open, and the prompt for blinking LEDs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "test/ConcurrentPrompt.h"
#include "tests/test/RunFixtures.h"
#include "tests/test/ScriptedTest.h"

namespace {

// An operator on a thread of their own: the host's callback blocks until they answer.
class Operator {
public:
    // The callback's reply for a prompt; waits for Answer().
    std::string WaitForAnswer(const std::string& prompt) {
        std::unique_lock<std::mutex> lock(mutex);
        shown = prompt;
        // Wakes WaitForPrompt, which shares this condition variable; without it the test body
        // would sleep until its timeout.
        changed.notify_all();
        // The wait releases the mutex, so Answer can get in. The answer is not cleared afterwards,
        // so a reply given before the prompt is returned without blocking.
        changed.wait(lock, [this] { return !answer.empty(); });
        return answer;
    }
    // Waits until a prompt is shown; false after five seconds without one.
    bool WaitForPrompt() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before sleeping, so a prompt shown before this call is not
        // missed.
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return !shown.empty(); });
    }
    // The reply must not be empty, since an empty answer is what the waiting callback takes for no
    // answer yet.
    void Answer(const std::string& reply) {
        std::lock_guard<std::mutex> lock(mutex);
        answer = reply;
        changed.notify_all();
    }
    std::string Shown() {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }

private:
    // Guards shown and answer, which the prompt's thread and the test's threads both touch.
    std::mutex mutex;
    std::condition_variable changed;
    std::string shown;
    std::string answer;
};

class ConcurrentPromptUser : public ComponentFixture {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        test.Flag(xmldef::interactive) = true;
        // Only events that begin with the prompt tag block; others get an empty reply at once, so
        // ordinary events do not stall on the operator.
        host.OnEvent([this](const std::string& event) {
            return event.rfind("<diagPrompt", 0) == 0 ? person.WaitForAnswer(event) : std::string();
        });
    }

    // Declared before the test so that it is destroyed after it: a prompt still open when the test
    // goes away may be inside WaitForAnswer.
    Operator person;
    ScriptedTest test{&device};
};

}  // namespace

TEST_F(ConcurrentPromptUser, AnswerFromAnotherThreadReachesThePollingTest) {
    std::vector<std::string> choices = {"1", "2", "3", "4", "5", "6"};
    ConcurrentPrompt* prompt =
        test.ConcurrentPromptUser("[L] Enter number you are hearing", choices, "button", "500", "200");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(test.ConcurrentPromptCount(), 1u);
    ASSERT_TRUE(person.WaitForPrompt());
    // The test goes on working while the question is open.
    int polls = 0;
    for (; polls < 5; ++polls) {
        EXPECT_FALSE(prompt->isFinished());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::thread answering([this] { person.Answer("<reply value=\"3\"/>"); });
    ASSERT_TRUE(WaitUntilFinished(prompt));
    answering.join();
    // The result is the number in the reply, not a caption. Counted from zero, position 3 holds
    // the choice "4".
    EXPECT_EQ(prompt->GetResult(), 3);
    EXPECT_EQ(prompt->GetError(), "");
    XmlObject shown(person.Shown());
    EXPECT_EQ(shown.GetContent(), "[L] Enter number you are hearing");
    EXPECT_EQ(shown.FindObjects(xmldef::option).size(), 6u);
    EXPECT_EQ(test.GetStatus(), xmldef::running);
}

TEST_F(ConcurrentPromptUser, FailedPromptStillFinishesWithoutAnAnswer) {
    // The first row fails because the test is not interactive, the second because the reply cannot
    // be read. Both must still finish, or a test polling the prompt would never stop.
    const std::vector<std::pair<bool, std::string>> rows = {{false, "Invalid Prompt: test is not interactive"},
                                                            {true, "Invalid prompt reply: not a reply"}};
    for (const auto& row : rows) {
        test.Flag(xmldef::interactive) = row.first;
        // Given before the prompt starts, so the callback finds it and does not block.
        person.Answer("not a reply");
        std::vector<std::string> choices = {"Yes", "No"};
        ConcurrentPrompt* prompt = test.ConcurrentPromptUser("Heard it?", choices, "button", "500", "200");
        ASSERT_TRUE(WaitUntilFinished(prompt)) << row.second;
        EXPECT_EQ(prompt->GetResult(), ConcurrentPrompt::noAnswer);
        EXPECT_EQ(prompt->GetError(), row.second);
    }
}

TEST_F(ConcurrentPromptUser, UnansweredPromptIsEndedWithItsTest) {
    // Held by pointer, apart from the fixture's own test, so that it can be deleted while its
    // prompt is open.
    auto owner = std::make_unique<ScriptedTest>(&device);
    owner->Flag(xmldef::interactive) = true;
    std::vector<std::string> choices = {"Yes"};
    ConcurrentPrompt* prompt = owner->ConcurrentPromptUser("Anyone there?", choices, "button", "500", "200");
    ASSERT_TRUE(person.WaitForPrompt());
    EXPECT_FALSE(prompt->isFinished());
    // Deleting the test ends the prompt's thread while it still waits for the operator; the
    // late answer only keeps a failing test from hanging.
    std::atomic<bool> answered{false};
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        answered = true;
        person.Answer("<reply value=\"0\"/>");
    });
    // The prompt pointer must not be used after this. If the deletion had to wait for the
    // operator, it would last until the late answer at 500 ms and the flag would already be set.
    owner.reset();
    EXPECT_FALSE(answered);
    // Joined before the flag and the fixture go away, because the thread refers to both.
    late.join();
}

TEST_F(ConcurrentPromptUser, LedPromptOffersTheTableAndNamesTheChosenKind) {
    ConcurrentPrompt* prompt = test.startSuperLEDPrompt();
    ASSERT_TRUE(person.WaitForPrompt());
    XmlObject shown(person.Shown());
    EXPECT_EQ(shown.GetContent(), "Select the device that its LED is blinking");
    std::vector<XmlObject> options = shown.FindObjects(xmldef::option);
    ASSERT_EQ(options.size(), 12u);
    // Position 7 in the offered list must carry the same caption that the reply value 7 is turned
    // into below.
    EXPECT_EQ(options[7].GetAttributeValue(xmldef::caption), "Green Power LED");
    person.Answer("<reply value=\"7\"/>");
    ASSERT_TRUE(WaitUntilFinished(prompt));
    EXPECT_EQ(test.SuperLEDResponseString(prompt), "Green Power LED");
}

TEST_F(ConcurrentPromptUser, LedAnswerOutsideTheTableNamesNothing) {
    // The table has 12 entries at positions 0 to 11, so 12 is the first value past its end and -1
    // the first before it.
    for (const char* answer : {"12", "-1", "99"}) {
        ConcurrentPrompt* prompt = test.startSuperLEDPrompt();
        person.Answer(std::string("<reply value=\"") + answer + "\"/>");
        ASSERT_TRUE(WaitUntilFinished(prompt));
        EXPECT_EQ(test.SuperLEDResponseString(prompt), "") << answer;
    }
    EXPECT_EQ(test.SuperLEDResponseString(nullptr), "");
}
