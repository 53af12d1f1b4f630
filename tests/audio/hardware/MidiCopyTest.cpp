#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/hardware/MidiCopy.h"
#include "tests/harness/BenchFixture.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// Every byte value, line ends and terminal control characters included, in an uneven pattern.
std::string MidiLikeBytes(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned int state = 0x4D546864;  // "MThd"
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::vector<unsigned char> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

class MidiCopyBench : public BenchFixture {
protected:
    TempDirectory files;
};

TEST_F(MidiCopyBench, CopiesEveryByteOfAFileLargerThanTheCopyBuffer) {
    FakeSequencer& sequencer = AddSequencer();
    std::string content = MidiLikeBytes(3 * midiCopyBufferSize + 123);
    std::string file = files.WriteFile("Zordiag.mid", content);
    CopyMidiToSequencer(file);
    EXPECT_EQ(sequencer.Received(content.size()), AsBytes(content));
}

TEST_F(MidiCopyBench, CopiesAFileOfExactlyOneBuffer) {
    FakeSequencer& sequencer = AddSequencer();
    std::string content = MidiLikeBytes(midiCopyBufferSize);
    CopyMidiToSequencer(files.WriteFile("one.mid", content));
    EXPECT_EQ(sequencer.Received(content.size()), AsBytes(content));
}

TEST_F(MidiCopyBench, EmptyOrMissingFileSendsNothing) {
    FakeSequencer& sequencer = AddSequencer();
    CopyMidiToSequencer(files.WriteFile("empty.mid", ""));
    CopyMidiToSequencer(files.Path() + "/missing.mid");
    EXPECT_TRUE(sequencer.Received(1, std::chrono::milliseconds(100)).empty());
}

// A machine without the sequencer device: the copy gives up at once and leaves nothing behind
// (no descriptor held, no bytes kept back) that would reach a sequencer that comes later.
TEST_F(MidiCopyBench, WithoutASequencerSendsNothingAndLaterCopiesArriveWhole) {
    const std::string content = MidiLikeBytes(100);
    const std::string file = files.WriteFile("Zordiag.mid", content);
    CopyMidiToSequencer(file);
    FakeSequencer& sequencer = AddSequencer();
    EXPECT_TRUE(sequencer.Received(1, std::chrono::milliseconds(100)).empty());
    CopyMidiToSequencer(file);
    EXPECT_EQ(sequencer.Received(content.size()), AsBytes(content));
}
