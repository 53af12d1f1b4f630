#include "audio/hardware/alsa/AlsaWatchdog.h"

#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/hardware/alsa/AlsaPluginLibraries.h"
#include "common/Debug.h"
#include "common/StringUtils.h"
#include "common/VokError.h"
#include "test/RunCancelMark.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the wait looks at the run's cancel mark.
constexpr std::chrono::milliseconds cancelPoll{20};
// A server that answers has answered an open by then, so a cancel never abandons such a call;
// that also lets a canceled run's clean-up (putting the mixer back) reach the server. An operator
// hardly notices the half second.
constexpr std::chrono::milliseconds cancelGrace{500};

// Trivially destructible, so an abandoned thread that returns while the process exits still
// finds it.
std::atomic<int> abandonedCalls{0};

// One call on its helper thread; shared by the waiter and the helper, whichever goes last.
template <class Outcome>
struct PendingCall {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool abandoned = false;
    Outcome outcome{};
};

// The component's code must stay mapped while an abandoned thread runs in it: a host unloads
// the component when it ends, and the call may return after that.
void KeepThisLibraryLoaded() {
    static std::once_flag pinned;
    std::call_once(pinned, [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&KeepThisLibraryLoaded), &info) == 0 || !info.dli_fname) return;
        // Never closed: the reference is what keeps it.
        if (!::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dbgprintf("[alsa] cannot keep %s loaded for an abandoned call: %s\n", info.dli_fname, ::dlerror());
    });
}

VokError NotAnswering(const std::string& device, const std::string& why) {
    return VokError(AlsaWatchdog::notAnswering, device, why);
}

enum class Ending { answered, canceled, expired };

// Waits for the call; when it gives up, the call is marked abandoned before the helper can
// deliver, so exactly one of them owns the outcome.
template <class Outcome>
Ending Wait(PendingCall<Outcome>& pending) {
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = started + AlsaWatchdog::bound;
    std::unique_lock<std::mutex> lock(pending.mutex);
    while (!pending.done) {
        const Clock::time_point now = Clock::now();
        const bool canceled = RunCancelMark::Raised() && now >= started + cancelGrace;
        if (canceled || now >= deadline) {
            pending.abandoned = true;
            ++abandonedCalls;
            return canceled ? Ending::canceled : Ending::expired;
        }
        pending.returned.wait_for(lock, cancelPoll);
    }
    return Ending::answered;
}

}  // namespace

int AlsaWatchdog::Abandoned() { return abandonedCalls; }

AlsaWatchdog::Outcome AlsaWatchdog::Run(const std::string& device, std::function<Outcome()> call,
                                        std::function<void(const Outcome&)> discard) {
    if (abandonedCalls > 0)
        throw NotAnswering(device, strprintf("an earlier call to it has not returned in %d s", int(bound.count())));
    auto pending = std::make_shared<PendingCall<Outcome>>();
    std::thread helper([pending, call = std::move(call), discard = std::move(discard)] {
        Outcome outcome{};
        AlsaPluginLibraries::KeepWhatLoads([&outcome, &call] { outcome = call(); });
        std::lock_guard<std::mutex> lock(pending->mutex);
        if (pending->abandoned) {
            discard(outcome);
            --abandonedCalls;
            return;
        }
        pending->outcome = outcome;
        pending->done = true;
        pending->returned.notify_all();
    });
    const Ending ending = Wait(*pending);
    if (ending == Ending::answered) {
        // Joined, not left to end alone: the host may unload the component as soon as this returns.
        helper.join();
        return pending->outcome;
    }
    KeepThisLibraryLoaded();
    helper.detach();
    const bool canceled = ending == Ending::canceled;
    dbgprintf("[alsa] %s: %s; the call is abandoned\n", device.c_str(),
              canceled ? "the run was canceled while a call waited for an answer"
                       : strprintf("no answer in %d s", int(bound.count())).c_str());
    if (canceled) throw VokError("Cancel", device, "");
    throw NotAnswering(device, strprintf("no answer in %d s", int(bound.count())));
}
