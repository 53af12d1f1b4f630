#include "audio/tests/interactive/WaveChannelPrompt.h"

#include <vector>

#include "test/ForeignException.h"
#include "test/Test.h"

namespace {
constexpr int numberButtons = 6;
}

WaveChannelPrompt::WaveChannelPrompt(Test* test) : test(test) {}

WaveChannelPrompt::~WaveChannelPrompt() { stop(); }

void WaveChannelPrompt::run() {
    if (!test) {
        answer = noAnswer;
        return;
    }
    std::vector<std::string> buttons;
    for (int number = 1; number <= numberButtons; ++number) buttons.push_back(std::to_string(number));
    // An exception leaving run() would end the thread without marking it finished, and the
    // test would play on for ever waiting for it.
    try {
        answer = test->PromptUser(caption, buttons, "button", Test::promptWidth, Test::promptHeight);
    } catch (...) {
        if (IsForeignException()) throw;  // a stopped prompt thread must finish unwinding
        failure = std::current_exception();
        answer = noAnswer;
    }
}

void WaveChannelPrompt::RethrowFailure() const {
    if (failure) std::rethrow_exception(failure);
}
