// The host's cancel at every point of every catalog test that asks the operator something or
// records, through the built library on the loopback station: at each prompt (the host cancels
// from a second thread and gives up the question, as rodadev-host does on Ctrl-C), and in the
// middle of a recording (the cancel arrives while "/dev/dsp" serves its first bytes). Whatever
// the last try raised because of it, the run ends canceled, tries no more and leaves neither
// a tone nor a player sounding.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/tests/interactive/OperatorPrompts.h"
#include "simulator/oss/DspCaptureSource.h"
#include "simulator/oss/OssStationBench.h"
#include "tests/boundary/StationBoundary.h"

namespace {

enum class CancelAt { prompt, recording };

struct CancelRow {
    const char* label;
    const char* device;
    const char* test;
    const char* attributes;
    CancelAt where;
    int number;  // the prompt or recording of the run, counted from 1 over all its tries
    // Replies to the prompts before the cancel, in order; later ones are the first button.
    std::vector<const char*> answers;
    StationFaults faults;
    bool secondTry = false;  // the cancel falls in the second try, so only retries 1 applies
};

struct CancelCase {
    CancelRow row;
    int retries;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.row.label << " retries " << c.retries; }

const char cardName[] = "Audio0";
const char speakerName[] = "intspk0";
const char shortWaveChannel[] = "leftChannel=\"1\" rightChannel=\"0\" multiChannel=\"0\" promptDelay=\"1\"";

CancelRow AtPrompt(const char* label, const char* device, const char* test, int number, const char* attributes = "") {
    return {label, device, test, attributes, CancelAt::prompt, number, {}, {}, false};
}

CancelRow InRecording(const char* label, const char* test, int number) {
    return {label, cardName, test, "", CancelAt::recording, number, {}, {}, false};
}

// A row whose first try fails: by the operator's `answers`, or by the station's `faults`.
CancelRow InSecondTry(CancelRow row, std::vector<const char*> answers, StationFaults faults = {}) {
    row.answers = std::move(answers);
    row.faults = std::move(faults);
    row.secondTry = true;
    return row;
}

const std::vector<CancelRow> cancelRows = {
    AtPrompt("MixerVolumeReady", cardName, "mixerVolumeTest", 1),
    AtPrompt("MixerVolumeLeft", cardName, "mixerVolumeTest", 2),
    AtPrompt("MixerVolumeRight", cardName, "mixerVolumeTest", 3),
    AtPrompt("MixerVolumeBoth", cardName, "mixerVolumeTest", 4),
    AtPrompt("WaveVolumeReady", cardName, "waveVolumeTest", 1),
    AtPrompt("WaveVolumeLeft", cardName, "waveVolumeTest", 2),
    AtPrompt("WaveVolumeRight", cardName, "waveVolumeTest", 3),
    AtPrompt("WaveVolumeBoth", cardName, "waveVolumeTest", 4),
    AtPrompt("WavePlayReady", cardName, "wavePlayTest", 1),
    AtPrompt("WavePlayHeard", cardName, "wavePlayTest", 2),
    InSecondTry(AtPrompt("WavePlayHeardSecondTry", cardName, "wavePlayTest", 4), {"0", "1"}),
    AtPrompt("WaveRecordConnect", cardName, "waveRecordTest", 1),
    InRecording("WaveRecordRecording", "waveRecordTest", 1),
    AtPrompt("WaveRecordListen", cardName, "waveRecordTest", 2),
    AtPrompt("WaveRecordHeard", cardName, "waveRecordTest", 3),
    InSecondTry(InRecording("WaveRecordRecordingSecondTry", "waveRecordTest", 2), {"0", "0", "1"}),
    InRecording("HarmonicDistortionRecording", "harmonicDistortionTest", 1),
    InRecording("FrequencyResponseFirstRecording", "frequencyResponseTest", 1),
    InRecording("FrequencyResponseLastRecording", "frequencyResponseTest", 4),
    InSecondTry(InRecording("FrequencyResponseRecordingSecondTry", "frequencyResponseTest", 3), {},
                {StationFault::TrebleLoss}),
    InRecording("VolumeLoopbackFirstRecording", "volumeLoopbackToMicTest", 1),
    InRecording("VolumeLoopbackLastRecording", "volumeLoopbackToMicTest", 3),
    InRecording("InternalLoopbackRecording", "internalLoopbackToLineTest", 1),
    InRecording("MicNoiseRecording", "micNoiseTest", 1),
    InRecording("HeadphoneMuteFirstRecording", "headphoneMuteLineTest", 1),
    AtPrompt("HeadphoneMuteRemoveFixture", cardName, "headphoneMuteLineTest", 1),
    InRecording("HeadphoneMuteLastRecording", "headphoneMuteLineTest", 2),
    InRecording("FidelityCrosstalkFirstRecording", "fidelityCrosstalkTest", 1),
    InRecording("FidelityCrosstalkLastRecording", "fidelityCrosstalkTest", 2),
    InRecording("LineMuteFirstRecording", "lineMuteSpeakerTest", 1),
    AtPrompt("LineMuteRemoveCable", cardName, "lineMuteSpeakerTest", 1),
    InRecording("LineMuteLastRecording", "lineMuteSpeakerTest", 2),
    AtPrompt("WaveChannelNumber", cardName, "waveChannelTest", 1, shortWaveChannel),
    AtPrompt("ContinuousToneReady", speakerName, "continuousToneTest", 1),
    AtPrompt("ContinuousToneHeard", speakerName, "continuousToneTest", 2),
    InSecondTry(AtPrompt("ContinuousToneHeardSecondTry", speakerName, "continuousToneTest", 4), {"0", "1"}),
    AtPrompt("RandomToneReady", speakerName, "randomToneTest", 1),
    AtPrompt("RandomToneCount", speakerName, "randomToneTest", 2),
};

std::vector<CancelCase> CancelCases() {
    std::vector<CancelCase> cases;
    for (const CancelRow& row : cancelRows) {
        if (!row.secondTry) cases.push_back({row, 0});
        cases.push_back({row, 1});
    }
    return cases;
}

// Stands in front of the station on "/dev/dsp": at the first read of the chosen recording it
// has the host cancel, from a thread of the host's, before the bytes go back to the reader.
class CancellingSource : public DspCaptureSource {
public:
    CancellingSource(DspCaptureSource& station, int recording, std::function<void()> cancel)
        : station(station), chosen(recording), cancel(std::move(cancel)) {}

    void BeginRecording(const DspFormat& format) override {
        ++begun;
        station.BeginRecording(format);
    }
    std::size_t Read(const DspFormat& format, unsigned char* buffer, std::size_t bytes) override {
        if (begun == chosen && !cancelled.exchange(true)) std::thread(cancel).join();
        return station.Read(format, buffer, bytes);
    }
    void EndRecording() override { station.EndRecording(); }

    bool Cancelled() const { return cancelled; }

private:
    DspCaptureSource& station;
    int chosen;
    std::function<void()> cancel;
    int begun = 0;
    std::atomic<bool> cancelled{false};
};

class CancelEverywhere : public StationBoundary, public testing::WithParamInterface<CancelCase> {
protected:
    // umockdev tells of the reader's close on its own thread, after the run has returned, and
    // that notice ends the recording on whatever source is installed: the test's source stays
    // alive until the station's own is back in front.
    void TearDown() override {
        if (stationBench()) stationBench()->Dsp().SetSource(&stationBench()->Source());
        StationBoundary::TearDown();
    }

    // Puts a source in front of the station that cancels at the row's recording.
    void CancelInRecording(const CancelRow& row) {
        cancelling =
            std::make_unique<CancellingSource>(stationBench()->Source(), row.number, [this, row] { CancelRun(row); });
        stationBench()->Dsp().SetSource(cancelling.get());
    }

    OssStationBench* stationBench() const { return dynamic_cast<OssStationBench*>(station.get()); }

    // The operator answers as the row says and the station follows; at the chosen prompt the
    // host cancels and abandons the question.
    void ScriptHost(const CancelRow& row) {
        host.OnEvent([this, row](const std::string& event) -> std::string {
            if (!IsPrompt(event)) return "";
            int promptTry = TryOf(ReadPrompt(event).message);
            if (cancelled && promptTry > tryAtCancel) ++promptsOfLaterTries;
            latestTry = promptTry;
            std::size_t index = static_cast<std::size_t>(prompts++);
            if (row.where == CancelAt::prompt && prompts == row.number) {
                std::thread([&] { CancelRun(row); }).join();
                return noAnswerReply;
            }
            return index < row.answers.size() ? std::string("<reply value=\"") + row.answers[index] + "\"/>"
                                              : std::string("<reply value=\"0\"/>");
        });
    }

    void CancelRun(const CancelRow& row) {
        tryAtCancel = latestTry.load();
        Cancel(row.device, row.test);
        cancelled = true;
    }

    XmlObject RunRow(const CancelRow& row, int retries) {
        const std::string command = std::string("<runTest device=\"") + row.device + "\" test=\"" + row.test + "\" " +
                                    row.attributes + " retries=\"" + std::to_string(retries) + "\"/>";
        station->BeforeCommand(command);
        return XmlObject(component->Execute(command));
    }

    // The try a prompt belongs to, from the suffix the run sequence gives it from the second on.
    static int TryOf(const std::string& message) {
        std::size_t mark = message.rfind(" (try #");
        return mark == std::string::npos ? 1 : std::atoi(message.c_str() + mark + 7);
    }

    static constexpr char noAnswerReply[] = "<reply value=\"-1\"/>";
    int prompts = 0;
    std::atomic<int> latestTry{1};
    std::atomic<int> tryAtCancel{0};
    std::atomic<int> promptsOfLaterTries{0};
    std::atomic<bool> cancelled{false};
    // Outlives TearDown, which takes it out of the fake "/dev/dsp" first.
    std::unique_ptr<CancellingSource> cancelling;
};

}  // namespace

TEST_P(CancelEverywhere, EndsCanceledAndSilent) {
    const CancelRow& row = GetParam().row;
    station->SetFaults(row.faults);
    ScriptHost(row);
    if (row.where == CancelAt::recording) {
        ASSERT_NE(stationBench(), nullptr);
        CancelInRecording(row);
    }
    XmlObject result = RunRow(row, GetParam().retries);

    ASSERT_TRUE(cancelled) << "the run never reached its cancel point: " << result.GetXmlString();
    EXPECT_EQ(StateOf(result), "canceled") << result.GetXmlString();
    EXPECT_EQ(ErrorOf(result), "") << result.GetXmlString();
    EXPECT_EQ(promptsOfLaterTries, 0) << "a canceled run tries no more";
    std::vector<unsigned long> tones = console->ToneCounts();
    if (!tones.empty()) {
        EXPECT_EQ(tones.back(), 0ul) << "the speaker was left sounding";
    }
    EXPECT_TRUE(player.LeftoverPids().empty()) << "a player still runs";
}

INSTANTIATE_TEST_SUITE_P(Host, CancelEverywhere, testing::ValuesIn(CancelCases()),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.row.label) + "_Retries" + std::to_string(info.param.retries);
                         });
