/*
 * Checks a SoundCard against simulated ALSA devices: 8-bit tone files are generated, played and
 * recorded back through the bench's cable, then compared byte for byte or by tone level. The
 * fixture puts the card, its PCM and a scratch working directory in place before a test body runs,
 * and a test then sets rates, busy state or timekeeping on the PCM ahead of the sound calls these
 * affect. Results are read from the recorded samples, the file on disk and the PCM's log. Cancels
 * and missing MIDI parts are expected as a VokError, whose text is compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/hardware/SoundCard.h"
#include "audio/hardware/WaveFile.h"
#include "audio/tests/loopback/signal/SignalPower.h"
#include "common/VokError.h"
#include "test/RunCancelMark.h"
#include "tests/harness/BenchFixture.h"
#include "simulator/machine/TempDirectory.h"

using testing::AnyOf;
using testing::Contains;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

constexpr int rate = 22050;

// An 8-bit tone file as the reference tones are: `amplitude` steps, the same in each channel.
std::vector<unsigned char> ToneSamples(int frequency, int channels, double seconds, double amplitude) {
    // 128 is the zero line of unsigned 8-bit samples, so an amplitude of 64 swings between 64 and
    // 192. An amplitude that rounds above 127 would pass 255 at the peak and no longer fit the
    // byte.
    std::vector<unsigned char> samples;
    // The cast drops a part frame. Channels are interleaved, so 1 s in stereo is 22050 frames and
    // 44100 bytes.
    const int frames = static_cast<int>(seconds * rate);
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples.push_back(
                static_cast<unsigned char>(std::lround(128 + amplitude * std::sin(2 * M_PI * frequency * n / rate))));
    return samples;
}

long double Level(const std::vector<unsigned char>& samples, int channels, int channel, int frequency) {
    return signalpower::ToneLevel(samples.data(), static_cast<unsigned int>(samples.size()), channels, channel,
                                  static_cast<unsigned int>(frequency));
}

// Copies the recording out of the card, so the result does not depend on the card's buffer
// afterwards. A refusal by the card becomes an empty vector, which the cancel test relies on.
std::vector<unsigned char> Recorded(SoundCard& card) {
    unsigned char* data = nullptr;
    unsigned int size = 0;
    char name[] = "tempfile.wav";
    if (!card.FillWaveDataPtr(&data, &size, name)) return {};
    return std::vector<unsigned char>(data, data + size);
}

class AlsaSoundCardTest : public BenchFixture {
protected:
    void SetUp() override {
        BenchFixture::SetUp();
        // The simulated card and its PCM are added before the SoundCard is pointed at card 0, so
        // that number already has something behind it when a test plays or records.
        AddAlsaCard(FakeAlsaCard::Typical(FakeCaptureLayout::PerInputSwitches));
        pcm = &AddAlsaPcm();
        card.SetAlsaCard(0);
    }
    std::string WriteTone(const std::string& name, int frequency, int channels, double seconds = 1.0) {
        return directory.WriteFile(name,
                                   WaveFile(channels, rate, ToneSamples(frequency, channels, seconds, 64)).Encode());
    }

    // The order of these members matters: the working directory is built from the temporary one's
    // path, and it is destroyed first, before the directory it stands in goes. Tests can then use
    // bare names such as tempfile.wav for files written through the directory.
    TempDirectory directory;
    WorkingDirectory inDirectory{directory.Path()};
    AlsaBenchPcm* pcm = nullptr;
    SoundCard card{"Audio1"};
};

}  // namespace

TEST_F(AlsaSoundCardTest, RecordsEightBitSamplesAt22050HzInTheChannelsAsked) {
    // A card that runs at the recording's own rate: nothing is converted, so nothing may change.
    pcm->SetRates({22050});
    const std::string tone = WriteTone("1KM208L.WAV", 1000, 2);
    const std::vector<unsigned char> played = WaveFile::Read(tone)->Samples();
    for (bool stereo : {false, true}) {
        const int channels = stereo ? 2 : 1;
        // Started without waiting, the 1 s tone is still sounding while the next call records 500
        // ms of it.
        card.WavePlay(tone, false);
        card.WaveRecord("tempfile.wav", 500, stereo);
        std::vector<unsigned char> recorded = Recorded(card);
        // 500 ms at 22050 Hz is 11025 frames, one byte per channel: 11025 bytes in mono, 22050 in
        // stereo. The size is asserted first because the loop below indexes up to it.
        ASSERT_EQ(recorded.size(), 11025u * channels) << channels;
        // The bench's cable returns the tone from its first frame: the same bytes, channel for channel.
        for (std::size_t frame = 0; frame < 11025; ++frame)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(recorded[frame * channels + c], played[frame * 2 + c]) << "frame " << frame;
        // The file on disk must agree with the samples held in memory, in its header as well as
        // its data.
        std::optional<WaveFile> file = WaveFile::Read("tempfile.wav");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Channels(), channels);
        EXPECT_EQ(file->Rate(), rate);
        EXPECT_EQ(file->Samples(), recorded);
        // The card runs at 16 bits while the files hold 8, so the byte comparison above also
        // demands that widening and narrowing lose nothing.
        EXPECT_THAT(pcm->Log(), Contains(HasSubstr(std::to_string(channels) + " ch 22050 Hz S16")));
    }
}

TEST_F(AlsaSoundCardTest, PlaysWithoutWaitingOnceTheFirstPeriodIsWrittenAndWaitsToTheEnd) {
    const std::string tone = WriteTone("tone.wav", 500, 2, 2.0);
    card.WavePlay(tone, false);
    std::shared_ptr<const BenchPlayedSound> sounding = pcm->LastPlayed();
    ASSERT_TRUE(sounding);
    // Taken right after the call returns: some frames must already have reached the card, though
    // the 2 s sound need not be over.
    EXPECT_GT(sounding->Frames(), 0u);
    card.WavePlay(tone, true);
    std::shared_ptr<const BenchPlayedSound> played = pcm->LastPlayed();
    ASSERT_TRUE(played);
    // Played at the card's own rate, 48000 Hz; the converter may give a frame more.
    EXPECT_EQ(played->rate, 48000);
    // 2 s at 48000 Hz is 96000 frames, so anything from 95999 to 96001 passes.
    EXPECT_NEAR(static_cast<double>(played->Frames()), 2.0 * played->rate, 1.0);
    EXPECT_EQ(pcm->FramesPlayingNow(), 0u) << "the waiting playback is over when the call returns";
}

namespace {

class AlsaCardWithoutTheRate : public AlsaSoundCardTest, public testing::WithParamInterface<int> {};

}  // namespace

// Played at 22050 Hz, converted to a card that runs at 48000 Hz only, recorded there and
// converted back: the tone keeps its level.
TEST_P(AlsaCardWithoutTheRate, KeepsTheToneWithinOneDecibelOverTheRoundTrip) {
    const int frequency = GetParam();
    // Without 22050 Hz on offer, both directions have to go through the rate converter.
    pcm->SetRates({48000});
    BenchDebugLog& debug = CaptureDebugOutput();
    const std::string tone = WriteTone("tone.wav", frequency, 2);
    card.WavePlay(tone, false);
    card.WaveRecord("tempfile.wav", 500, true);
    std::vector<unsigned char> recorded = Recorded(card);
    ASSERT_EQ(recorded.size(), 2u * 11025);
    std::vector<unsigned char> played = WaveFile::Read(tone)->Samples();
    // The tone lasts 1 s but only half of it is recorded. Cutting it from 44100 to 22050 bytes
    // makes both levels come from the same length of sound.
    played.resize(recorded.size());
    for (int channel : {0, 1})
        EXPECT_NEAR(static_cast<double>(Level(recorded, 2, channel, frequency)),
                    static_cast<double>(Level(played, 2, channel, frequency)), 1.0)
            << frequency << " Hz, channel " << channel;
    // The card must be read at its own rate for the full time: 500 ms at 48000 Hz is 24000 frames,
    // which become the 11025 checked above.
    EXPECT_THAT(pcm->Log(), Contains(StartsWith("capture 2 ch 48000 Hz S16 24000 frames,")));
    EXPECT_THAT(pcm->Log(), Contains(HasSubstr("playback 2 ch 48000 Hz")));
    EXPECT_THAT(debug.Lines(), Contains(HasSubstr("card rate 48000 Hz")));
}

// The highest tone stays below 11025 Hz, half the recording rate, beyond which a 22050 Hz file
// cannot hold it.
INSTANTIATE_TEST_SUITE_P(Tones, AlsaCardWithoutTheRate, testing::Values(500, 1000, 5000, 10000));

TEST_F(AlsaSoundCardTest, RecordsThroughTheSharedDeviceWhenTheCardIsBusy) {
    pcm->SetBusy("0", true);
    // A blocking open waits for the card as the kernel makes it; not the bench's 5 s here.
    pcm->SetBusyWait(std::chrono::milliseconds(100));
    BenchDebugLog& debug = CaptureDebugOutput();
    card.WaveRecord("tempfile.wav", 100, false);
    // 100 ms in mono at 22050 Hz is 2205 bytes: falling back to the shared device must not shorten
    // the recording.
    EXPECT_EQ(Recorded(card).size(), 2205u);
    EXPECT_THAT(pcm->Log(), Contains("open 0 capture: busy"));
    // A busy card has to be given up at once: a wait in the log would mean the open had blocked on
    // it before turning to the default device.
    EXPECT_THAT(pcm->Log(), testing::Not(Contains(HasSubstr("waited"))));
    EXPECT_THAT(pcm->Log(), Contains("open default capture"));
    EXPECT_THAT(debug.Lines(), Contains(HasSubstr("busy")));
}

TEST_F(AlsaSoundCardTest, ACancelledRecordingLeavesNoFileAndNoSamples) {
    directory.WriteFile("tempfile.wav", "an earlier recording");
    // Raised before the recording starts, so the call meets the cancel from its beginning. The
    // mark is declared after the flag and so is destroyed before it.
    std::atomic<bool> cancelled{true};
    RunCancelMark mark(cancelled);
    try {
        card.WaveRecord("tempfile.wav", 500, true);
        FAIL() << "the recording went on";
    } catch (const VokError& error) {
        EXPECT_STREQ(error.what(), "Cancel");
    }
    EXPECT_FALSE(WaveFile::Read("tempfile.wav"));
    EXPECT_TRUE(Recorded(card).empty());
}

// A sound card that keeps time plays and records in real time: a cancel of the run stops a
// playback waited for, or a recording, soon after it comes, not at the end of the sound.
TEST_F(AlsaSoundCardTest, ACancelStopsAWaitedPlaybackAndARecordingSoon) {
    using Clock = std::chrono::steady_clock;
    constexpr double seconds = 20;
    // Without this the bench need not take real time over a sound, and the elapsed time measured
    // below would say nothing about the cancel.
    pcm->SetKeepsTime(true);
    const std::string tone = WriteTone("long.wav", 1000, 2, seconds);
    const std::function<void()> waits[] = {
        [&] { card.WavePlay(tone, true); },
        [&] { card.WaveRecord("tempfile.wav", static_cast<int>(seconds * 1000), true); },
    };
    for (const std::function<void()>& wait : waits) {
        // Each way of waiting gets a fresh flag and mark; a flag left raised by the first would
        // cancel the second before it began.
        std::atomic<bool> cancelled{false};
        RunCancelMark mark(cancelled);
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancelled = true;
        });
        const Clock::time_point start = Clock::now();
        try {
            wait();
        } catch (const VokError& error) {
            EXPECT_STREQ(error.what(), "Cancel");
        }
        // Joined before the flag it writes to goes out of scope; destroying a thread still
        // joinable would also end the process.
        canceller.join();
        // Half the sound at most, however busy the machine: without the cancel it takes all of it.
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), seconds / 2);
    }
}

// A format-0 file of one track, 96 ticks a quarter: program 5, middle C for a quarter, then E.
std::string TwoNoteMidi() {
    // The lengths are given because the data holds zero bytes, at which a plain literal would be
    // cut. The delta \x60 is 96 ticks, one quarter, so the notes end at ticks 96 and 192.
    const std::string track = std::string("\x00\xC0\x05", 3) + std::string("\x00\x90\x3C\x64", 4) +
                              std::string("\x60\x80\x3C\x40", 4) + std::string("\x00\x90\x40\x50", 4) +
                              std::string("\x60\x80\x40\x40", 4) + std::string("\x00\xFF\x2F\x00", 4);
    const std::string header("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    // A track length is four bytes, highest first. Only the lowest is filled in, which is enough
    // for these 23 bytes but not for a track of 256 or more.
    const std::string length{'\0', '\0', '\0', static_cast<char>(track.size())};
    return header + "MTrk" + length + track;
}

TEST_F(AlsaSoundCardTest, MidiGoesToTheFirstSynthPortInTheFilesOrderAndTime) {
    FakeAlsaSequencer& sequencer = AddAlsaSequencer();
    directory.WriteFile("Zordiag.mid", TwoNoteMidi());
    card.MidiPlay("Zordiag.mid", true);
    // The first note's end and the second's start share tick 96, so their order can come only from
    // the file.
    EXPECT_THAT(sequencer.Received(),
                testing::ElementsAre("program 0 5 at 0 to 128:0", "note-on 0 60 100 at 0 to 128:0",
                                     "note-off 0 60 64 at 96 to 128:0", "note-on 0 64 80 at 96 to 128:0",
                                     "note-off 0 64 64 at 192 to 128:0"));
    // The file sets no tempo, so the MIDI default applies: 500000 microseconds a quarter, or 120
    // quarters a minute.
    EXPECT_THAT(sequencer.Requests(), Contains("queue 0 tempo 500000 ppq 96"));
    EXPECT_THAT(sequencer.Requests(), Contains("start queue 0"));
    EXPECT_THAT(sequencer.UnknownRequests(), testing::IsEmpty());
}

TEST_F(AlsaSoundCardTest, MidiWithASequencerButNoSynthNamesWhatIsMissing) {
    FakeAlsaSequencer& sequencer = AddAlsaSequencer(FakeAlsaSequencer::Synth::Absent);
    directory.WriteFile("Zordiag.mid", TwoNoteMidi());
    try {
        card.MidiPlay("Zordiag.mid", true);
        FAIL() << "no synth port, yet no error";
    } catch (const VokError& error) {
        // This text is the same for both missing parts; the second text tells a missing synth port
        // from a missing sequencer.
        EXPECT_STREQ(error.what(), "MIDI playback not available");
        EXPECT_EQ(error.GetText2(), "no synth port on the ALSA sequencer");
    }
    EXPECT_THAT(sequencer.Received(), testing::IsEmpty());
}

TEST_F(AlsaSoundCardTest, MidiWithoutASequencerNamesWhatIsMissing) {
    // A header without its track is enough here: the error expected is about the sequencer, not
    // the file.
    directory.WriteFile("Zordiag.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
    try {
        card.MidiPlay("Zordiag.mid", true);
        FAIL() << "no sequencer, yet no error";
    } catch (const VokError& error) {
        EXPECT_STREQ(error.what(), "MIDI playback not available");
        EXPECT_THAT(error.GetText2(), HasSubstr("/dev/snd/seq"));
    }
}
