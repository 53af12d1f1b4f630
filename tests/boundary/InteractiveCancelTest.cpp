// A host's cancel while an interactive test's last question is open, through the built library:
// the host cancels and replies with no button (-1), from inside its callback as rodadev-host
// does when its input ends, or from a second host thread while the question waits. Either way
// the run ends canceled, with or without a retry left; the operator's own Cancel button stays
// a failure "Cancel".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include "tests/audio/tests/interactive/BoundaryRun.h"
#include "tests/audio/tests/interactive/OperatorPrompts.h"

namespace {

// The reply a host gives to a question it abandons: no button at all.
const char noAnswerReply[] = "<reply value=\"-1\"/>";

struct LastQuestion {
    const char* name;
    const char* device;
    const char* test;
    const char* message;  // the question the run ends with
};

const LastQuestion lastQuestions[] = {
    {"WavePlay", "Audio0", "wavePlayTest", "Did you hear the waveform playback?"},
    {"MixerVolume", "Audio0", "mixerVolumeTest", "Did the volume increase for both channels?"},
    {"WaveVolume", "Audio0", "waveVolumeTest", "Did the volume increase for both channels?"},
    {"ContinuousTone", "intspk0", "continuousToneTest", "Did you hear a tone?"},
};

enum class HostAction { cancelInCallback, cancelFromSecondThread, cancelButton };

struct Ending {
    const char* name;
    HostAction action;
    const char* state;
    const char* error;
};

const Ending endings[] = {
    {"HostCancelsAndGivesNoAnswer", HostAction::cancelInCallback, "canceled", ""},
    {"SecondThreadCancelsWhileOpen", HostAction::cancelFromSecondThread, "canceled", ""},
    {"OperatorPressesCancel", HostAction::cancelButton, "failed", "Cancel"},
};

using CancelCase = std::tuple<LastQuestion, Ending, int>;

class CancelAtLastQuestion : public BoundaryRun, public testing::WithParamInterface<CancelCase> {
protected:
    // Answers every earlier prompt with its first button and the last question as `ending` says.
    void ScriptHost(const LastQuestion& question, const Ending& ending) {
        host.OnEvent([this, question, ending](const std::string& event) -> std::string {
            if (!IsPrompt(event)) return "";
            if (ReadPrompt(event).message.rfind(question.message, 0) != 0) return "<reply value=\"0\"/>";
            ++lastQuestionsAsked;
            switch (ending.action) {
                case HostAction::cancelInCallback: Cancel(question.device, question.test); return noAnswerReply;
                case HostAction::cancelFromSecondThread:
                    std::thread([&] { Cancel(question.device, question.test); }).join();
                    return noAnswerReply;
                case HostAction::cancelButton: return "<reply value=\"2\"/>";
            }
            return "";
        });
    }

    int lastQuestionsAsked = 0;
};

void PrintTo(const LastQuestion& question, std::ostream* out) { *out << question.name; }
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

}  // namespace

TEST_P(CancelAtLastQuestion, EndsCanceledUnlessTheOperatorPressedCancel) {
    const LastQuestion& question = std::get<0>(GetParam());
    const Ending& ending = std::get<1>(GetParam());
    int retries = std::get<2>(GetParam());
    ScriptHost(question, ending);
    XmlObject result = Run(question.device, question.test, "retries=\"" + std::to_string(retries) + "\"");

    EXPECT_EQ(StateOf(result), ending.state) << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), ending.error) << result.GetXmlString();
    // A canceled run tries no more; the Cancel button is a failure like any other and is retried.
    int expectedAsks = ending.action == HostAction::cancelButton ? retries + 1 : 1;
    EXPECT_EQ(lastQuestionsAsked, expectedAsks);
}

INSTANTIATE_TEST_SUITE_P(Host, CancelAtLastQuestion,
                         testing::Combine(testing::ValuesIn(lastQuestions), testing::ValuesIn(endings),
                                          testing::Values(0, 1)),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
                                    "_Retries" + std::to_string(std::get<2>(info.param));
                         });
