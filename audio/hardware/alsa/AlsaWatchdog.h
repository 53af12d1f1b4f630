#pragma once
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

// A call into alsa-lib that a sound server must answer (opening a control, a mixer or a PCM
// through the server's plugin) waits for as long as the server keeps silent, and a server that
// was stopped (SIGSTOP, a debugger, a frozen machine) never answers. The watchdog runs such a
// call on a helper thread and waits for it a bounded time, watching the run's cancel mark
// meanwhile. A call that does not return in time is abandoned: its thread goes on alone and
// closes what the call opened if it ever returns, and until then every further call fails at
// once, since the server it waits for is the same. An abandoned call keeps the component
// loaded: its thread would otherwise return into a library that is gone.
class AlsaWatchdog {
public:
    // Far longer than any server takes to answer an open; short enough for an operator to wait.
    static constexpr std::chrono::seconds bound{5};
    // The description of the error a call that gets no answer raises.
    static constexpr const char* notAnswering = "the sound server does not answer";

    // Runs `open` (int(Handle**): alsa-lib's result, the handle it opened; it must own what it
    // uses, as it may outlive the caller) for `device` and returns its result,
    // the handle in `handle` (null unless the result is 0 or more). Raises VokError
    // notAnswering, naming `device`, when the call has not returned within the bound, or at once
    // while an earlier abandoned call has not returned; raises the run's "Cancel" when the run
    // is canceled while the call waits, once it has waited half a second (a call made by the
    // clean-up after a cancel is let through when it answers in that time). An abandoned
    // call's handle is closed with `close`.
    template <class Handle, class OpenCall>
    static int Open(const std::string& device, Handle*& handle, OpenCall open, int (*close)(Handle*)) {
        Outcome outcome = Run(
            device,
            [open] {
                Handle* opened = nullptr;
                int result = open(&opened);
                return Outcome{result, result >= 0 ? opened : nullptr};
            },
            [close](const Outcome& late) {
                if (late.handle) close(static_cast<Handle*>(late.handle));
            });
        handle = static_cast<Handle*>(outcome.handle);
        return outcome.result;
    }

    // Runs `operation` (a whole mixer operation: its open, reads and writes, since a control
    // through a server waits for the server's answer to each write) for `device` and returns
    // what it returned, or raises what it raised; bounded, cancelled and abandoned as Open is.
    // The operation must own what it uses (capture by value): it may outlive the caller.
    template <class Result>
    static Result Do(const std::string& device, std::function<Result()> operation);

    // Calls abandoned and not yet returned, in this process.
    static int Abandoned();

private:
    struct Outcome {
        int result;
        void* handle;
    };

    static Outcome Run(const std::string& device, std::function<Outcome()> call,
                       std::function<void(const Outcome&)> discard);
};

template <class Result>
Result AlsaWatchdog::Do(const std::string& device, std::function<Result()> operation) {
    // What the operation gave; read only once its thread has been joined.
    struct Done {
        std::conditional_t<std::is_void_v<Result>, bool, Result> value{};
        std::exception_ptr failure;
    };
    auto done = std::make_shared<Done>();
    Run(
        device,
        [done, operation] {
            try {
                if constexpr (std::is_void_v<Result>)
                    operation();
                else
                    done->value = operation();
            } catch (...) {
                done->failure = std::current_exception();
            }
            return Outcome{0, nullptr};
        },
        [](const Outcome&) {});
    if (done->failure) std::rethrow_exception(done->failure);
    if constexpr (!std::is_void_v<Result>) return done->value;
}
