// The ALSA machines a boundary test builds from an AlsaMachineLayout: what the built library
// finds there, and the layout's PCM settings in force on its runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "tests/boundary/AlsaBoundary.h"
#include "tests/harness/PcmWaveText.h"
#include "tests/boundary/IdentifyReply.h"

using testing::AnyOf;
using testing::Contains;
using testing::StartsWith;

namespace {

class AlsaMachine : public AlsaBoundary {
protected:
    // The rate and frames of the stream's log line, "capture 1 ch 44100 Hz U8 22050 frames, ...".
    struct Stream {
        unsigned int rate = 0;
        unsigned long frames = 0;
    };
    Stream Logged(const char* direction) {
        Stream stream;
        const std::string format = std::string(direction) + " %*d ch %u Hz %*s %lu frames";
        for (const std::string& line : Pcm().Log())
            if (std::sscanf(line.c_str(), format.c_str(), &stream.rate, &stream.frames) == 2) return stream;
        return stream;
    }
};

bool NodeExists(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0;
}

}  // namespace

// Both functions of the AMD laptop are audio devices on bus 4; which one the component takes
// for its card is its own affair, but it finds them on the layout's bus, not the desktop's.
TEST_F(AlsaMachine, TheComponentSeesTheLayoutsCardsOnItsPciBus) {
    Start(AlsaMachineLayout::AmdLaptop());
    EXPECT_TRUE(NodeExists("/dev/snd/controlC0"));
    EXPECT_TRUE(NodeExists("/dev/snd/controlC1"));
    EXPECT_EQ(control, Controls().at(1).get()) << "the station is cabled to the analog card";
    std::vector<XmlObject> devices = Devices(component->Execute("<id/>"));
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices[0].GetAttributeValue("class", ""), "soundCard");
    EXPECT_THAT(PropertyValues(devices[0]), Contains("bus=4"));
    EXPECT_THAT(PropertyValues(devices[0]), Contains(AnyOf("function=1", "function=6")));
}

// On a bench that keeps time a run lasts at least as long as what it recorded, at the rates
// the layout gives the card.
TEST_F(AlsaMachine, APacedRunTakesItsSoundsTimeAtTheLayoutsRates) {
    AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
    machine.keepsTime = true;
    machine.rates["0"] = {44100, 48000, 96000};
    Start(machine);
    component->Execute("<id/>");
    const auto start = std::chrono::steady_clock::now();
    XmlObject result = RunOnStation("harmonicDistortionTest", "");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result) << "\n" << testing::PrintToString(Pcm().Log());
    const Stream captured = Logged("capture");
    const Stream played = Logged("playback");
    EXPECT_THAT(machine.rates["0"], Contains(captured.rate));
    EXPECT_THAT(machine.rates["0"], Contains(played.rate));
    ASSERT_GT(captured.rate, 0u);
    EXPECT_GE(took, static_cast<double>(captured.frames) / captured.rate);
}

// The component opens the busy card, is refused (at once or after the bench's short wait,
// as it opens it), and goes on through the shared device.
TEST_F(AlsaMachine, ABusyCardOfTheLayoutIsRefused) {
    AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::CaptureSourceList);
    machine.busyCards = {"0"};
    machine.busyWait = std::chrono::milliseconds(100);
    Start(machine);
    component->Execute("<id/>");
    XmlObject result = RunOnStation("harmonicDistortionTest", "");
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
    EXPECT_THAT(Pcm().Log(), Contains(AnyOf("open 0 playback: busy", "open 0 playback: waited busy")));
    EXPECT_THAT(Pcm().Log(), Contains(StartsWith("open default")));
}

namespace {

// Cards that run at one period only, as a JACK server does at its usual sizes.
class AlsaMachineWithAFixedPeriod : public AlsaMachine, public testing::WithParamInterface<std::size_t> {};

}  // namespace

// Such a card refuses a buffer of about 100 ms, which is no whole number of its periods; the
// component takes a period the device offers and a buffer of whole periods instead, and the
// tests that play and record pass on it.
TEST_P(AlsaMachineWithAFixedPeriod, PlaysAndRecordsInWholePeriodsOfTheCards) {
    const std::size_t period = GetParam();
    AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
    machine.fixedPeriods["0"] = period;
    machine.rates["0"] = {48000};
    Start(machine);
    component->Execute("<id/>");
    for (const char* test : {"frequencyResponseTest", "harmonicDistortionTest"}) {
        XmlObject result = RunOnStation(test, "");
        EXPECT_EQ(StateOf(result), "passed") << test << ": " << ErrorOf(result);
    }
    std::size_t streams = 0;
    for (const std::string& line : Pcm().Log()) {
        unsigned long buffer = 0, streamPeriod = 0;
        const char* sizes = std::strstr(line.c_str(), "buffer ");
        if (!sizes || std::sscanf(sizes, "buffer %lu period %lu", &buffer, &streamPeriod) != 2) continue;
        ++streams;
        EXPECT_GT(streamPeriod, 0u) << line;
        EXPECT_EQ(buffer % streamPeriod, 0u) << line;
        EXPECT_GE(buffer, 2 * streamPeriod) << line;
    }
    EXPECT_GT(streams, 0u) << testing::PrintToString(Pcm().Log());
}

INSTANTIATE_TEST_SUITE_P(JackPeriods, AlsaMachineWithAFixedPeriod, testing::Values(1024u, 2048u));

namespace {

// A 16-bit PCM WAV file of `frames` frames; sample n of the file is SampleAt(n).
std::int16_t SampleAt(std::size_t n) {
    return static_cast<std::int16_t>((static_cast<long>(n * 7 % 4001) - 2000) * 16);
}

std::string SixteenBitWave(int channels, int rate, std::size_t frames, int bits = 16) {
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t n = 0; n < samples.size(); ++n) samples[n] = SampleAt(n);
    return PcmWaveText(channels, rate, bits, samples);
}

class AlsaMachinePlayback : public AlsaMachine {
protected:
    // Puts `content` in the place of the media's link of that name (the build's file stays).
    void ReplaceSound(const std::string& name, const std::string& content) {
        const std::string path = sounds.Path() + "/" + name;
        std::remove(path.c_str());
        std::ofstream(path, std::ios::binary) << content;
    }
    bool EventSays(const std::string& text) const {
        for (const std::string& event : host.Events())
            if (event.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

// A sound file is not a measurement: 18 MB of 16-bit stereo (over 16 MiB, past the bound on what
// is read whole) plays to its last frame, streamed.
TEST_F(AlsaMachinePlayback, PlaysA16BitFileOf18MegabytesToItsLastFrame) {
    constexpr std::size_t frames = 4500000;  // 18,000,000 bytes of samples at 48000 Hz: 94 s
    ReplaceSound("tones.wav", SixteenBitWave(2, 48000, frames));
    AlsaMachineLayout machine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
    machine.rates["0"] = {48000};
    Start(machine);
    component->Execute("<id/>");
    XmlObject result = RunOnStation("wavePlayTest", "");
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
    EXPECT_FALSE(EventSays("cannot play"));
    std::shared_ptr<const BenchPlayedSound> played = Pcm().LastPlayed();
    ASSERT_TRUE(played);
    EXPECT_EQ(played->rate, 48000);
    ASSERT_EQ(played->Frames(), frames);
    // At the card's own rate nothing is converted: the samples arrive as the file has them.
    for (std::size_t n : {std::size_t{0}, frames, 2 * frames - 1})
        EXPECT_FLOAT_EQ(played->samples[n], SampleAt(n) / 32768.0f) << "sample " << n;
}

// A file that cannot be played is named in the event log with the reason.
TEST_F(AlsaMachinePlayback, SaysWhyAFileCannotBePlayed) {
    const struct {
        std::string content;
        const char* reason;
    } rows[] = {
        {SixteenBitWave(2, 48000, 100, 24), "not 8- or 16-bit PCM"},
        {std::string("RIFF\x04\0\0\0WAVE", 12), "no format chunk"},
        {"not a sound at all", "not a RIFF WAVE file"},
    };
    Start(FakeCaptureLayout::PerInputSwitches);
    component->Execute("<id/>");
    for (const auto& row : rows) {
        ReplaceSound("tones.wav", row.content);
        RunOnStation("wavePlayTest", "");
        EXPECT_TRUE(EventSays("not a readable 8- or 16-bit PCM WAV file: " + std::string(row.reason)))
            << row.reason << "\n"
            << testing::PrintToString(host.Events());
    }
}
