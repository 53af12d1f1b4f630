#include "audio/tests/interactive/VolumeTest.h"

#include "audio/component/audioxml.h"
#include "audio/hardware/SoundCard.h"
#include "audio/tests/interactive/PromptButtons.h"
#include "audio/tests/ParameterSetup.h"
#include "audio/tests/TestDevice.h"
#include "common/Translator.h"
#include "common/VokError.h"

namespace {

// Percent on each side, in the order played.
constexpr int levelSteps[] = {10, 30, 60, 90};
// Progress of the n-th sequence (1-based) is n times this, whether or not earlier ones ran.
constexpr unsigned int progressPerSequence = 33;

}  // namespace

VolumeTest::VolumeTest(SoundCard* card, std::string name) : Test(name, card) {
    interactive = true;
    complete = true;
    singleThread = true;
    fieldtest = true;
}

VolumeTest::VolumeTest(const VolumeTest& other)
    : Test(other), leftChannel(other.leftChannel), rightChannel(other.rightChannel), multiChannel(other.multiChannel) {
    // Test's copy points at the original's members, which go with the original.
    parameters = ParameterList();
    if (!other.parameters.GetParameters().empty()) ListParameters();
}

void VolumeTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int) { Test::ReadAndWrite(stream, dir, 0); }

SoundCard* VolumeTest::dev() const { return dynamic_cast<SoundCard*>(device); }

SoundCard& VolumeTest::Card() const { return DeviceUnderTest<SoundCard>(*this); }

void VolumeTest::PlayWaveFile(const std::string& file) {
    SoundCard& card = Card();
    card.WaveOpen();
    try {
        card.WavePlay(file, true);
    } catch (const VokError&) {
        card.WaveClose();
        throw;
    }
    card.WaveClose();
}

void VolumeTest::SetParameters() {
    Configure(leftChannel, audioxml::leftChannel, "Left channel", true);
    Configure(rightChannel, audioxml::rightChannel, "Right channel", true);
    Configure(multiChannel, audioxml::multiChannel, "Multi channel", true);
    ListParameters();
}

void VolumeTest::ListParameters() {
    AddParameter(&leftChannel);
    AddParameter(&rightChannel);
    AddParameter(&multiChannel);
}

void VolumeTest::BuildSequences(channelinfo (&sequences)[3]) const {
    sequences[0].setall("Testing left channel", "Did the volume increase for the left channel?",
                        "No output from left  channel", true, false, leftChannel.GetValue());
    sequences[1].setall("Testing right channel", "Did the volume increase for the right channel?",
                        "No output from Right channel", false, true, rightChannel.GetValue());
    sequences[2].setall("Testing both channels", "Did the volume increase for both channels?",
                        "No output from both  channels", true, true, multiChannel.GetValue());
}

bool VolumeTest::RunSequence(const channelinfo& sequence, unsigned int percent) {
    SetOperationCaption(sequence.caption);
    SetProgress(percent, 100);
    for (int step : levelSteps) {
        volTestAdjustVolume(sequence.left ? step : 0, sequence.right ? step : 0);
        try {
            Play();
        } catch (const VokError&) {
            volTestRestoreVolume();
            throw;
        }
    }
    int answer = PromptUser(Translate(sequence.question), "Yes", "No", "Cancel");
    if (answer == cancelButton) throw VokError("Cancel", "", "");
    // A host that cancels while the question is open replies with no button: nobody is left
    // to listen, and the run ends as cancelled rather than as a channel without output.
    if (IsCanceled()) return false;
    // Only "Yes" goes on: an answer that is none of the buttons is no evidence the volume rose.
    if (answer != yesButton) throw VokError(sequence.failure, "", "");
    return true;
}

bool VolumeTest::DoRun(const XmlObject&) {
    PromptUser(Translate("Prepare to listen to the playback"), "OK");
    volTestSaveVolume();
    volTestMute();
    channelinfo sequences[3];
    BuildSequences(sequences);
    for (unsigned int i = 0; i < 3; ++i)
        if (sequences[i].enabled && !RunSequence(sequences[i], progressPerSequence * (i + 1))) break;
    SetOperationCaption("");
    volTestRestoreVolume();
    return true;
}
