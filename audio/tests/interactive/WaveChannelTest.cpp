#include "audio/tests/interactive/WaveChannelTest.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/component/audioxml.h"
#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/OutputLevels.h"
#include "audio/tests/ParameterSetup.h"
#include "audio/tests/TestDevice.h"
#include "audio/tests/interactive/WaveChannelPrompt.h"
#include "common/StringUtils.h"
#include "common/Translator.h"
#include "common/VokError.h"
#include "common/cRandomNumber.h"
#include "core/ClassRegistrar.h"
#include "test/RunCancelMark.h"

ClassRegistrar<WaveChannelTest> WaveChannelTestClassRegistrar;

namespace {

// The voice files; the file at position n says the number n + 1, which is button n.
const char* const soundFiles[] = {"WAVE1.WAV", "WAVE2.WAV", "WAVE3.WAV", "WAVE4.WAV", "WAVE5.WAV", "WAVE6.WAV"};
constexpr int soundFileCount = sizeof(soundFiles) / sizeof(soundFiles[0]);
constexpr unsigned int replayPauseMilliseconds = 1000;

// The letter marks the channel in the operator's question, failure is the text of the error
// raised, and left and right say which sides get the volume.
struct ChannelSequence {
    char letter;
    unsigned int progress;
    const char* caption;
    const char* failure;
    bool left;
    bool right;
};

// Left, right and both, in the order they run.
const ChannelSequence channelSequences[] = {
    {'L', 25, "testing left channel...", "No output from left  channel", true, false},
    {'R', 50, "testing right channel...", "No output from Right channel", false, true},
    {'M', 75, "testing multi channel...", "No output from both  channels", true, true},
};

}  // namespace

// Sets no caption or flags; these come from SetParameters. The device may be of any class here and
// is checked when the test runs.
WaveChannelTest::WaveChannelTest(Device* device) : Test(audioxml::waveChannelTest, device) {}

WaveChannelTest::WaveChannelTest(const WaveChannelTest& other)
    : Test(other),
      leftChannel(other.leftChannel),
      rightChannel(other.rightChannel),
      multiChannel(other.multiChannel),
      volume(other.volume),
      promptDelay(other.promptDelay),
      savedMaster(other.savedMaster),
      savedWave(other.savedWave) {
    // Test's copy points at the original's members, which go with the original.
    parameters = ParameterList();
    // An original whose SetParameters has not run has an empty list, and its copy keeps an empty
    // one too.
    if (!other.parameters.GetParameters().empty()) ListParameters();
}

void WaveChannelTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Test::ReadAndWrite(stream, dir, 0);
}

void WaveChannelTest::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

SoundCard* WaveChannelTest::dev() const { return dynamic_cast<SoundCard*>(device); }

void WaveChannelTest::SetParameters() {
    Configure(leftChannel, audioxml::leftChannel, "Left channel", true);
    Configure(rightChannel, audioxml::rightChannel, "Right channel", true);
    Configure(multiChannel, audioxml::multiChannel, "Multi channel", true);
    Configure(volume, audioxml::volume, "Volume", 70, 0, 100);
    Configure(promptDelay, audioxml::promptDelay, "Prompt Delay", 3, 1, 30);
    ListParameters();
    caption = Translate("Wave channel test");
    description = Translate("Tests the audio wave channel");
    interactive = true;
    requiresMedia = false;
    requiresEquipment = false;
    requiresWindow = false;
    quick = false;
    complete = true;
    localOnly = false;
    singleThread = true;
    fieldtest = false;
}

void WaveChannelTest::ListParameters() {
    AddParameter(&leftChannel);
    AddParameter(&rightChannel);
    AddParameter(&multiChannel);
    AddParameter(&volume);
    AddParameter(&promptDelay);
}

// The levels are read before anything is changed, because Cleanup writes back whatever these two
// members hold.
void WaveChannelTest::Setup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    savedMaster = card.GetOutputVolume(SoundCard::Master);
    savedWave = card.GetOutputVolume(SoundCard::Wave);
    card.WaveOpen();
    card.SetMute(SoundCard::Master, false);
    card.SetMute(SoundCard::Wave, false);
}

// Needs a preceding Setup: it closes the playback opened there and restores the words saved there.
void WaveChannelTest::Cleanup() {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    card.WaveClose();
    RestoreOutputLevel(card, SoundCard::Wave, savedWave);
    RestoreOutputLevel(card, SoundCard::Master, savedMaster);
    SetOperationCaption("");
}

bool WaveChannelTest::DoRun(const XmlObject&) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    int percent = volume.GetValue();
    Setup();
    // Whatever ends the run, the levels go back first.
    try {
        TestChannels(card, percent);
    } catch (...) {
        // Covers wrong answers, player errors and prompt failures alike; the bare throw then
        // passes the same exception on.
        Cleanup();
        throw;
    }
    Cleanup();
    return true;
}

void WaveChannelTest::TestChannels(SoundCard& card, int percent) {
    const BooleanParameter* enabled[] = {&leftChannel, &rightChannel, &multiChannel};
    for (int i = 0; i < 3; ++i) {
        // A cancelled run asks about no further channel.
        if (IsCanceled()) return;
        if (!enabled[i]->GetValue()) continue;
        const ChannelSequence& sequence = channelSequences[i];
        SetProgress(sequence.progress, 100);
        SetOperationCaption(sequence.caption);
        unsigned short left = static_cast<unsigned short>(sequence.left ? percent : 0);
        unsigned short right = static_cast<unsigned short>(sequence.right ? percent : 0);
        card.SetOutputVolume(SoundCard::Master, left, right);
        card.SetOutputVolume(SoundCard::Wave, left, right);
        if (TestWaveChannel(sequence.letter)) throw VokError(sequence.failure, "", "");
    }
}

bool WaveChannelTest::TestWaveChannel(char channel) {
    SoundCard& card = DeviceUnderTest<SoundCard>(*this);
    WaveChannelPrompt prompt(this);
    unsigned int delaySeconds = static_cast<unsigned int>(std::max(0, promptDelay.GetValue()));
    cRandomNumber random(RAND_FR_CLOCK);
    int index = random.GetRandomNumber(soundFileCount - 1);
    prompt.SetCaption(strprintf("[%c] ", channel) + Translate("Enter number you are hearing"));
    // Without a thread of its own the prompt is answered here, and the file plays once.
    if (!prompt.start()) prompt.go();
    using std::chrono::milliseconds;
    RunCancelMark::Sleep(milliseconds(delaySeconds * 1000));
    // The prompt's thread must have ended before the prompt goes: after a cancel nothing more
    // plays, and the loop only waits for the host to close the question.
    do {
        if (IsCanceled()) {
            std::this_thread::sleep_for(milliseconds(20));
            continue;
        }
        card.WavePlay(soundFiles[index], true);
        RunCancelMark::Sleep(milliseconds(replayPauseMilliseconds));
    } while (!prompt.isFinished());
    // A cancelled run ends as cancelled whatever the channel's verdict.
    if (IsCanceled()) return false;
    prompt.RethrowFailure();
    return prompt.GetResult() != index;
}
