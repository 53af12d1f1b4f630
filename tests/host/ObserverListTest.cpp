#include "host/observers/ObserverList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Bounds a wait that ends at once when the observers behave; only a fault reaches it.
constexpr milliseconds bound{5000};

const XmlObject prompt("<diagPrompt>Remove TED from headphone</diagPrompt>");

// Notes what it is told, under its name, in a log it may share with other observers.
class NotingObserver : public EventObserver {
public:
    NotingObserver(std::string name, std::vector<std::string>& log, std::mutex& mutex)
        : name(std::move(name)), log(log), mutex(mutex) {}
    void Seen(const XmlObject& event, const std::string& reply) override {
        Note("saw " + event.GetTag() + " " + reply);
    }
    void BeforeCommand(const std::string& commandXml) override { Note("before " + commandXml); }

private:
    void Note(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(name + " " + line);
    }
    std::string name;
    std::vector<std::string>& log;
    std::mutex& mutex;
};

// Its first call stays under way until the test releases it; later ones return at once.
class HeldObserver : public EventObserver {
public:
    void Seen(const XmlObject&, const std::string&) override {
        if (calls++ > 0) return;
        entered.set_value();
        released.wait();
        left = true;
    }
    std::atomic<int> calls{0};
    std::promise<void> entered;
    std::shared_future<void> released;
    std::atomic<bool> left{false};
};

class ObserverListTest : public ::testing::Test {
protected:
    NotingObserver Noting(const std::string& name) { return NotingObserver(name, log, mutex); }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }

    ObserverList observers;
    std::vector<std::string> log;
    std::mutex mutex;
};

TEST_F(ObserverListTest, EveryObserverIsToldOfEventsAndCommandsOnceInTheOrderAdded) {
    NotingObserver first = Noting("first");
    NotingObserver second = Noting("second");
    observers.Add(first);
    observers.Add(second);
    observers.Add(first);
    {
        NotingObserver third = Noting("third");
        ObserverList::Registration registered(observers, third);
        observers.Seen(prompt, "<reply value=\"0\"/>");
    }
    observers.BeforeCommand("<runTest/>");
    observers.Remove(first);
    observers.Seen(prompt, "<reply/>");
    EXPECT_EQ(Log(), (std::vector<std::string>{"first saw diagPrompt <reply value=\"0\"/>",
                                               "second saw diagPrompt <reply value=\"0\"/>",
                                               "third saw diagPrompt <reply value=\"0\"/>", "first before <runTest/>",
                                               "second before <runTest/>", "second saw diagPrompt <reply/>"}));
}

// An observer that removes itself, and the one after it, while it is being told.
class RemovingObserver : public EventObserver {
public:
    RemovingObserver(ObserverList& observers, EventObserver& next) : observers(observers), next(next) {}
    void Seen(const XmlObject&, const std::string&) override {
        ++calls;
        observers.Remove(*this);
        observers.Remove(next);
    }
    int calls = 0;

private:
    ObserverList& observers;
    EventObserver& next;
};

TEST_F(ObserverListTest, AnObserverRemovedWhileTheEventIsToldIsNotToldIt) {
    NotingObserver next = Noting("next");
    RemovingObserver removing(observers, next);
    observers.Add(removing);
    observers.Add(next);
    observers.Seen(prompt, "");
    observers.Seen(prompt, "");
    EXPECT_EQ(removing.calls, 1);
    EXPECT_TRUE(Log().empty()) << testing::PrintToString(Log());
}

// The main thread removes the report's collector as a component thread still tells it of an
// event: meanwhile another thread's event reaches every observer, the removal waits for the
// call under way, and no later event reaches the removed one.
TEST_F(ObserverListTest, RemovalWaitsForACallOnAnotherThreadWhichHoldsUpNoOtherEvent) {
    HeldObserver held;
    std::promise<void> release;
    held.released = release.get_future().share();
    NotingObserver other = Noting("other");
    observers.Add(held);
    observers.Add(other);
    std::thread component([&] { observers.Seen(prompt, "first"); });
    ASSERT_EQ(held.entered.get_future().wait_for(bound), std::future_status::ready);

    std::future<void> second =
        std::async(std::launch::async, [&] { observers.Seen(XmlObject("<diagUpdate/>"), "second"); });
    EXPECT_EQ(second.wait_for(bound), std::future_status::ready) << "an event waited for another one's call";
    EXPECT_EQ(Log(), std::vector<std::string>{"other saw diagUpdate second"});
    std::future<bool> removed = std::async(std::launch::async, [&] {
        observers.Remove(held);
        return held.left.load();
    });
    EXPECT_EQ(removed.wait_for(milliseconds(50)), std::future_status::timeout);

    release.set_value();
    ASSERT_EQ(removed.wait_for(bound), std::future_status::ready);
    EXPECT_TRUE(removed.get()) << "Remove returned while the observer was still being called";
    component.join();
    observers.Seen(prompt, "third");
    EXPECT_EQ(held.calls, 2);
    EXPECT_EQ(Log(), (std::vector<std::string>{"other saw diagUpdate second", "other saw diagPrompt first",
                                               "other saw diagPrompt third"}));
}

}  // namespace
