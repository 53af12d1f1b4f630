// What the host shows of the component's texts on a terminal: control sequences written out,
// everything else as it came; and the same through the built host, as an operator sees it.
#include <gtest/gtest.h>

#include <string>

#include "host/TerminalText.h"
#include "tests/harness/HostProcess.h"

namespace {

const std::string titleSequence = "\x1b]0;pwned\x07";

TEST(TerminalText, WritesControlCharactersOutAndLeavesTheRest) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Simulated OSS Mixer", "Simulated OSS Mixer"},
        {titleSequence + "Mixer", "\\x1b]0;pwned\\x07Mixer"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"back\rover", "back\\x0dover"},
        {std::string("nul\0end\0", 8), "nul\\x00end\\x00"},
        {"del\x7f", "del\\x7f"},
        {"csi \xc2\x9b"
         "31m",
         "csi \\u009b31m"},
        {"two\nlines\tand a tab", "two\nlines\tand a tab"},
        {"Lautst\xc3\xa4rke \xe2\x80\x94 \xc2\xa0", "Lautst\xc3\xa4rke \xe2\x80\x94 \xc2\xa0"},
        {"cut \xc2", "cut \xc2"},
    };
    for (const auto& each : cases) EXPECT_EQ(TerminalText(each.text), each.shown) << each.shown;
}

TEST(TerminalText, ALineForAMessageHasNoLineEnds) {
    EXPECT_EQ(TerminalLine("unknown command re\nboot\r\x1b[2J"), "unknown command re boot\\x0d\\x1b[2J");
}

bool HasControlSequence(const std::string& text) { return text.find('\x1b') != std::string::npos; }

// A driver name the component passes on (in the listing, and in the result's detail) and a
// retry prompt that comes from a parameter the operator or a script set.
TEST(HostTerminalText, ComponentTextsReachTheTerminalEscaped) {
    const std::vector<std::vector<std::string>> runs = {
        {"--simulate", "--bench-driver", titleSequence + "Mixer", "identify"},
        {"--simulate", "--bench-driver", titleSequence + "Mixer", "--bench-fault", "line-no-mute", "run", "Audio0",
         "lineMuteSpeakerTest", "--retries", "0"},
        {"--simulate", "--bench-fault", "distortion", "run", "Audio0", "harmonicDistortionTest", "--retries", "1",
         "--answer", "2", "userPrompt=" + titleSequence + "Reconnect"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        HostRun run = RunHost(arguments);
        EXPECT_FALSE(HasControlSequence(run.out)) << run.out;
        EXPECT_FALSE(HasControlSequence(run.err)) << run.err;
        EXPECT_NE(run.out.find("\\x1b]0;pwned\\x07"), std::string::npos) << run.out;
    }
}

}  // namespace
