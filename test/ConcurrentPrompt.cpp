/*
 * Runs a test's prompt on its own thread and leaves either an answer or a failure text for the
 * owner. The result is atomic and the text has a mutex, so both can be read while run() is
 * working. Since 0 is also the first button, the result means something only once the thread has
 * finished.
 */
#include "test/ConcurrentPrompt.h"

#include <exception>

#include "common/VokError.h"
#include "test/ForeignException.h"
#include "test/Test.h"

ConcurrentPrompt::ConcurrentPrompt(Test* test, const std::string& message, const std::vector<std::string>& choices,
                                   const std::string& type, const std::string& width, const std::string& height)
    : test(test), message(message), choices(choices), type(type), width(width), height(height) {}

ConcurrentPrompt::~ConcurrentPrompt() { stop(); }

void ConcurrentPrompt::run() {
    if (!test) {
        KeepFailure("no test to prompt for");
        return;
    }
    // An exception leaving run() would end the thread without marking it finished, and the
    // owner polling isFinished() would wait for ever.
    try {
        result = test->PromptUser(message, choices, type, width, height);
    } catch (const VokError& failure) {
        // The second text is joined only when there is one: "Prompt" and "closed" give "Prompt:
        // closed".
        KeepFailure(failure.GetText2().empty() ? failure.what()
                                               : std::string(failure.what()) + ": " + failure.GetText2());
    } catch (const std::exception& failure) {
        KeepFailure(failure.what());
    } catch (...) {
        if (IsForeignException()) throw;
        KeepFailure("unknown failure");
    }
}

std::string ConcurrentPrompt::GetError() const {
    std::lock_guard<std::mutex> lock(errorMutex);
    return error;
}

void ConcurrentPrompt::KeepFailure(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        error = text;
    }
    // Set after the text, so an owner that sees noAnswer can already read the reason.
    result = noAnswer;
}
