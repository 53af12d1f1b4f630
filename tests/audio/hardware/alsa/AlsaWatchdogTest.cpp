// The watchdog over alsa-lib's calls that wait for a sound server, with a call that stands for
// the server's open: one that answers, one that never answers until the test lets it, and the
// run's cancel mark raised while it waits or before.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/hardware/alsa/AlsaWatchdog.h"
#include "common/VokError.h"
#include "test/RunCancelMark.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far past the watchdog's bound: only a hang reaches it.
constexpr std::chrono::seconds settleBound{20};

struct FakeHandle {};
FakeHandle opened;
// Handles closed by the watchdog; each test counts from 0.
std::atomic<int> closes{0};

int CloseFake(FakeHandle* handle) {
    if (handle == &opened) ++closes;
    return 0;
}

// A server that answers only once the test opens the gate: shared, since an abandoned call
// outlives the test's own frame.
struct Gate {
    std::mutex mutex;
    std::condition_variable opens;
    bool open = false;

    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opens.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        opens.wait(lock, [this] { return open; });
    }
};

auto Answering(int result) {
    return [result](FakeHandle** handle) {
        *handle = &opened;
        return result;
    };
}

auto AnsweringAfter(std::shared_ptr<Gate> gate) {
    return [gate](FakeHandle** handle) {
        gate->Wait();
        *handle = &opened;
        return 0;
    };
}

// The description and second text of what Open raised; empty when it raised nothing.
std::string Raised(const std::function<void()>& call, std::string* device = nullptr) {
    try {
        call();
    } catch (const VokError& error) {
        if (device) *device = error.GetText2();
        return error.what();
    }
    return "";
}

// Lets the abandoned calls return and waits, bounded, until they have.
bool Settle(Gate& gate) {
    gate.Open();
    const Clock::time_point deadline = Clock::now() + settleBound;
    while (AlsaWatchdog::Abandoned() > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return AlsaWatchdog::Abandoned() == 0;
}

}  // namespace

TEST(AlsaWatchdog, GivesTheResultAndTheHandleOfACallThatAnswers) {
    closes = 0;
    FakeHandle* handle = nullptr;
    EXPECT_EQ(AlsaWatchdog::Open("default", handle, Answering(0), CloseFake), 0);
    EXPECT_EQ(handle, &opened);
    EXPECT_EQ(AlsaWatchdog::Open("default", handle, Answering(-19), CloseFake), -19);
    EXPECT_EQ(handle, nullptr) << "a failed open has no handle";
    EXPECT_EQ(closes, 0) << "the handle is the caller's to close";
}

// A whole mixer operation: what it returns, or raises, comes back to the caller's thread.
TEST(AlsaWatchdog, GivesAnOperationsResultOrWhatItRaised) {
    EXPECT_EQ(AlsaWatchdog::Do<int>("default", [] { return 7; }), 7);
    auto failing = [] { throw VokError("Cannot open the sound card for playback", "default", "Host is down"); };
    std::string device;
    EXPECT_EQ(Raised([&] { AlsaWatchdog::Do<void>("default", failing); }, &device),
              "Cannot open the sound card for playback");
    EXPECT_EQ(device, "default");
}

TEST(AlsaWatchdog, AbandonsACallWithoutAnAnswerFailsTheNextAtOnceAndClosesTheLateHandle) {
    closes = 0;
    auto gate = std::make_shared<Gate>();
    FakeHandle* handle = nullptr;
    std::string device;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Raised([&] { AlsaWatchdog::Open("default", handle, AnsweringAfter(gate), CloseFake); }, &device),
              AlsaWatchdog::notAnswering);
    EXPECT_GE(Clock::now() - start, AlsaWatchdog::bound);
    EXPECT_EQ(device, "default");
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(AlsaWatchdog::Abandoned(), 1);

    // The server is the same: the next call is not made at all.
    bool called = false;
    auto noticed = [&called](FakeHandle** got) {
        called = true;
        *got = &opened;
        return 0;
    };
    EXPECT_EQ(Raised([&] { AlsaWatchdog::Open("default", handle, noticed, CloseFake); }), AlsaWatchdog::notAnswering);
    EXPECT_FALSE(called);

    ASSERT_TRUE(Settle(*gate)) << "the abandoned call never returned";
    EXPECT_EQ(closes, 1) << "what the late call opened is closed";
    EXPECT_EQ(AlsaWatchdog::Open("default", handle, Answering(0), CloseFake), 0) << "an answering server is used again";
    EXPECT_EQ(handle, &opened);
}

TEST(AlsaWatchdog, GivesWayToACancelOfTheRunWhileItWaits) {
    closes = 0;
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> canceled{false};
    RunCancelMark mark(canceled);
    std::thread operatorCancels([&canceled] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        canceled = true;
    });
    FakeHandle* handle = nullptr;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Raised([&] { AlsaWatchdog::Open("default", handle, AnsweringAfter(gate), CloseFake); }), "Cancel");
    EXPECT_LT(Clock::now() - start, AlsaWatchdog::bound) << "the cancel waited for the bound";
    operatorCancels.join();
    ASSERT_TRUE(Settle(*gate));
    EXPECT_EQ(closes, 1);
}

// After a cancel the run cleans up (puts the mixer back): a server that answers is still used,
// one that does not keeps the cancelled run only a moment.
TEST(AlsaWatchdog, LetsACanceledRunsCleanUpReachAServerThatAnswers) {
    closes = 0;
    std::atomic<bool> canceled{true};
    RunCancelMark mark(canceled);
    FakeHandle* handle = nullptr;
    auto answersSoon = [](FakeHandle** got) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        *got = &opened;
        return 0;
    };
    EXPECT_EQ(AlsaWatchdog::Open("default", handle, answersSoon, CloseFake), 0);
    EXPECT_EQ(handle, &opened);

    auto gate = std::make_shared<Gate>();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Raised([&] { AlsaWatchdog::Open("default", handle, AnsweringAfter(gate), CloseFake); }), "Cancel");
    EXPECT_LT(Clock::now() - start, AlsaWatchdog::bound);
    ASSERT_TRUE(Settle(*gate));
    EXPECT_EQ(closes, 1);
}
