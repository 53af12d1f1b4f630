// The bench's PCM plugin and endpoint against alsa-lib itself: rates per card, busy cards,
// devices a card lacks, the sizes a reader set, and streams that keep time.
#include <alsa/asoundlib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/BenchFixture.h"

using testing::Contains;
using testing::StartsWith;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One PCM opened through the bench's configuration, closed with the object.
class Pcm {
public:
    Pcm(const std::string& name, snd_pcm_stream_t stream, int mode = 0) {
        error = snd_pcm_open(&handle, name.c_str(), stream, mode);
        if (error < 0) handle = nullptr;
    }
    ~Pcm() {
        if (handle) snd_pcm_close(handle);
    }
    Pcm(const Pcm&) = delete;
    Pcm& operator=(const Pcm&) = delete;

    snd_pcm_t* Get() const { return handle; }
    // Interleaved S16_LE with a buffer of `bufferMicroseconds` in periods of `periodMicroseconds`.
    int Configure(int channels, unsigned int rate, unsigned int bufferMicroseconds = 100000,
                  unsigned int periodMicroseconds = 20000) {
        snd_pcm_hw_params_t* params = nullptr;
        snd_pcm_hw_params_alloca(&params);
        int result = snd_pcm_hw_params_any(handle, params);
        if (result >= 0) result = snd_pcm_hw_params_set_access(handle, params, SND_PCM_ACCESS_RW_INTERLEAVED);
        if (result >= 0) result = snd_pcm_hw_params_set_format(handle, params, SND_PCM_FORMAT_S16_LE);
        if (result >= 0) result = snd_pcm_hw_params_set_channels(handle, params, static_cast<unsigned int>(channels));
        if (result >= 0) result = snd_pcm_hw_params_set_rate(handle, params, rate, 0);
        if (result >= 0) result = snd_pcm_hw_params_set_buffer_time_near(handle, params, &bufferMicroseconds, nullptr);
        if (result >= 0) result = snd_pcm_hw_params_set_period_time_near(handle, params, &periodMicroseconds, nullptr);
        if (result >= 0) result = snd_pcm_hw_params(handle, params);
        return result;
    }
    // Writes `frames` frames of one value on every channel, then drains.
    int Play(std::size_t frames, int channels, std::int16_t value) {
        std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels), value);
        const snd_pcm_sframes_t written = snd_pcm_writei(handle, samples.data(), frames);
        if (written < 0) return static_cast<int>(written);
        return snd_pcm_drain(handle);
    }
    std::vector<std::int16_t> Record(std::size_t frames, int channels) {
        std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
        const snd_pcm_sframes_t read = snd_pcm_readi(handle, samples.data(), frames);
        samples.resize(read < 0 ? 0 : static_cast<std::size_t>(read) * static_cast<std::size_t>(channels));
        return samples;
    }

    int error = 0;

private:
    snd_pcm_t* handle = nullptr;
};

class AlsaBenchPcmTest : public BenchFixture {
protected:
    void SetUp() override {
        BenchFixture::SetUp();
        pcm = &AddAlsaPcm();
    }
    AlsaBenchPcm* pcm = nullptr;
};

struct RateRow {
    const char* card;
    std::vector<unsigned int> rates;
};

void PrintTo(const RateRow& row, std::ostream* out) { *out << "card " << row.card; }

class AlsaBenchPcmRates : public AlsaBenchPcmTest, public testing::WithParamInterface<RateRow> {};

}  // namespace

TEST_P(AlsaBenchPcmRates, TheCardOffersItsOwnRatesOnly) {
    const RateRow& row = GetParam();
    pcm->SetRates("0", {8000, 16000, 44100, 48000});
    pcm->SetRates("1", {44100, 48000, 96000});
    Pcm device(std::string("hw:") + row.card, SND_PCM_STREAM_PLAYBACK);
    ASSERT_EQ(device.error, 0) << snd_strerror(device.error);
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    ASSERT_GE(snd_pcm_hw_params_any(device.Get(), params), 0);
    for (unsigned int rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 88200u, 96000u}) {
        const bool offered = std::count(row.rates.begin(), row.rates.end(), rate) > 0;
        EXPECT_EQ(snd_pcm_hw_params_test_rate(device.Get(), params, rate, 0) == 0, offered) << rate << " Hz";
    }
    unsigned int near = 22050;
    ASSERT_EQ(snd_pcm_hw_params_set_rate_near(device.Get(), params, &near, nullptr), 0);
    EXPECT_THAT(row.rates, Contains(near));
}

// Through alsa-lib's plug layer a rate the card lacks is converted to one it has.
TEST_P(AlsaBenchPcmRates, ThePlugLayerPlaysAtOneOfTheCardsRates) {
    const RateRow& row = GetParam();
    pcm->SetRates(row.card, row.rates);
    {
        Pcm device(std::string("plughw:") + row.card, SND_PCM_STREAM_PLAYBACK);
        ASSERT_EQ(device.error, 0) << snd_strerror(device.error);
        ASSERT_EQ(device.Configure(1, 22050), 0);
        ASSERT_EQ(device.Play(2205, 1, 1000), 0);
    }
    const std::vector<std::string> log = pcm->Log();
    ASSERT_FALSE(log.empty());
    unsigned int rate = 0;
    ASSERT_EQ(std::sscanf(log.back().c_str(), "playback 1 ch %u Hz", &rate), 1) << log.back();
    EXPECT_THAT(row.rates, Contains(rate)) << log.back();
}

INSTANTIATE_TEST_SUITE_P(Cards, AlsaBenchPcmRates,
                         testing::Values(RateRow{"0", {8000, 16000, 44100, 48000}},
                                         RateRow{"1", {44100, 48000, 96000}}));

namespace {

struct BusyRow {
    const char* label;
    const char* device;
    int mode;
    std::chrono::milliseconds wait;
    // When the holder lets the card go; zero: never.
    std::chrono::milliseconds releaseAfter;
    int result;
    const char* logLine;
    double minimumSeconds;
    double maximumSeconds;
};

void PrintTo(const BusyRow& row, std::ostream* out) { *out << row.label; }

using std::chrono::milliseconds;

const BusyRow busyRows[] = {
    {"non-blocking: refused at once", "hw:0", SND_PCM_NONBLOCK, milliseconds(5000), milliseconds(0), -EBUSY,
     "open 0 playback: busy", 0, 1},
    {"non-blocking through the plug layer", "plughw:0", SND_PCM_NONBLOCK | SND_PCM_NO_AUTO_RESAMPLE, milliseconds(5000),
     milliseconds(0), -EBUSY, "open 0 playback: busy", 0, 1},
    {"blocking: refused after the wait", "plughw:0", 0, milliseconds(150), milliseconds(0), -EBUSY,
     "open 0 playback: waited busy", 0.15, 2},
    {"blocking: opens once released", "hw:0", 0, milliseconds(5000), milliseconds(100), 0, "open 0 playback", 0.1, 4},
};

class AlsaBenchPcmBusy : public AlsaBenchPcmTest, public testing::WithParamInterface<BusyRow> {};

}  // namespace

TEST_P(AlsaBenchPcmBusy, ABusyCardAnswersAsTheKernelWould) {
    const BusyRow& row = GetParam();
    pcm->SetBusy("0", true);
    pcm->SetBusyWait(row.wait);
    // Taken before the holder starts counting, so that the open cannot seem to beat its release.
    const Clock::time_point start = Clock::now();
    std::thread holder;
    if (row.releaseAfter.count() > 0)
        holder = std::thread([this, &row] {
            std::this_thread::sleep_for(row.releaseAfter);
            pcm->SetBusy("0", false);
        });
    {
        Pcm device(row.device, SND_PCM_STREAM_PLAYBACK, row.mode);
        EXPECT_EQ(device.error, row.result) << snd_strerror(device.error);
    }
    const double took = SecondsSince(start);
    if (holder.joinable()) holder.join();
    EXPECT_GE(took, row.minimumSeconds);
    EXPECT_LT(took, row.maximumSeconds);
    EXPECT_THAT(pcm->Log(), Contains(row.logLine));
    // "default" is the sound server's: never busy.
    Pcm shared("default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    EXPECT_EQ(shared.error, 0);
}

INSTANTIATE_TEST_SUITE_P(Opens, AlsaBenchPcmBusy, testing::ValuesIn(busyRows));

// An HDMI function has playback device 3 only: no node for device 0, none for capture.
TEST_F(AlsaBenchPcmTest, OpensOnlyTheDevicesTheCardHas) {
    pcm->SetDevices("0", FakeAlsaCard::HdmiAudio().pcmDevices);
    EXPECT_EQ(Pcm("hw:0,0", SND_PCM_STREAM_PLAYBACK).error, -ENOENT);
    EXPECT_EQ(Pcm("plughw:0", SND_PCM_STREAM_PLAYBACK).error, -ENOENT);
    EXPECT_EQ(Pcm("hw:0,3", SND_PCM_STREAM_CAPTURE).error, -ENOENT);
    EXPECT_EQ(Pcm("plughw:0,3", SND_PCM_STREAM_PLAYBACK).error, 0);
    EXPECT_THAT(pcm->Log(), testing::ElementsAre("open 0 playback: no such device", "open 0 playback: no such device",
                                                 "open 0,3 capture: no such device", "open 0,3 playback"));
}

// The reader's buffer and period are in the log, so that a test can hold a component to a
// bounded buffer.
TEST_F(AlsaBenchPcmTest, LogsTheBufferAndPeriodTheReaderSet) {
    {
        Pcm device("plughw:0", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        ASSERT_EQ(device.error, 0);
        ASSERT_EQ(snd_pcm_nonblock(device.Get(), 0), 0);
        ASSERT_EQ(device.Configure(1, 48000), 0);
        EXPECT_EQ(device.Record(24000, 1).size(), 24000u);
    }
    EXPECT_THAT(pcm->Log(), Contains("capture 1 ch 48000 Hz S16 24000 frames, buffer 4800 period 960"));
}

namespace {

struct PaceRow {
    bool keepsTime;
    snd_pcm_stream_t stream;
    double minimumSeconds;
    double maximumSeconds;
};

void PrintTo(const PaceRow& row, std::ostream* out) {
    *out << (row.keepsTime ? "paced " : "unpaced ") << snd_pcm_stream_name(row.stream);
}

class AlsaBenchPcmPace : public AlsaBenchPcmTest, public testing::WithParamInterface<PaceRow> {};

constexpr unsigned int pacedRate = 48000;

}  // namespace

// 0.3 s of sound at 48000 Hz: as long by the clock when the bench keeps time, at once when not.
// Every stream takes at least its minimum; the fastest of three stays under the maximum, which
// a busy machine can stretch one stream past but not all three.
TEST_P(AlsaBenchPcmPace, AStreamTakesAsLongAsItsSoundWhenTheBenchKeepsTime) {
    const PaceRow& row = GetParam();
    pcm->SetKeepsTime(row.keepsTime);
    double fastest = 1e9;
    for (int stream = 0; stream < 3; ++stream) {
        Pcm device("hw:0", row.stream);
        ASSERT_EQ(device.error, 0);
        ASSERT_EQ(device.Configure(2, pacedRate), 0);
        const Clock::time_point start = Clock::now();
        if (row.stream == SND_PCM_STREAM_PLAYBACK)
            ASSERT_EQ(device.Play(14400, 2, 1000), 0);
        else
            ASSERT_EQ(device.Record(14400, 2).size(), 2u * 14400);
        const double took = SecondsSince(start);
        EXPECT_GE(took, row.minimumSeconds);
        fastest = std::min(fastest, took);
    }
    EXPECT_LT(fastest, row.maximumSeconds);
}

INSTANTIATE_TEST_SUITE_P(Streams, AlsaBenchPcmPace,
                         testing::Values(PaceRow{true, SND_PCM_STREAM_PLAYBACK, 0.29, 1.0},
                                         PaceRow{true, SND_PCM_STREAM_CAPTURE, 0.29, 1.0},
                                         PaceRow{false, SND_PCM_STREAM_PLAYBACK, 0, 0.2},
                                         PaceRow{false, SND_PCM_STREAM_CAPTURE, 0, 0.2}));

// A paced recording's descriptor is ready only when a period (20 ms) is there to read.
TEST_F(AlsaBenchPcmTest, APacedStreamsDescriptorIsReadyOnlyWhenAPeriodIs) {
    pcm->SetKeepsTime(true);
    Pcm device("hw:0", SND_PCM_STREAM_CAPTURE);
    ASSERT_EQ(device.error, 0);
    ASSERT_EQ(device.Configure(1, pacedRate), 0);
    ASSERT_EQ(snd_pcm_start(device.Get()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const snd_pcm_sframes_t available = snd_pcm_avail_update(device.Get());
    ASSERT_GE(available, 960);
    pollfd descriptor{};
    ASSERT_EQ(snd_pcm_poll_descriptors(device.Get(), &descriptor, 1), 1);
    auto readyWithin = [&](int milliseconds) {
        unsigned short revents = 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            descriptor.revents = 0;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (::poll(&descriptor, 1, static_cast<int>(std::max<long long>(left, 0))) > 0)
                snd_pcm_poll_descriptors_revents(device.Get(), &descriptor, 1, &revents);
        } while (!(revents & POLLIN) && Clock::now() < deadline);
        return (revents & POLLIN) != 0;
    };
    // Not ready with less than a period there: judged when what is there after the poll is
    // still less than a period, as it was at the poll. A thread the machine held up for a
    // period's time between the read and the poll tries again.
    int judged = 0;
    for (int attempt = 0; attempt < 20 && judged == 0; ++attempt) {
        const snd_pcm_sframes_t there = snd_pcm_avail_update(device.Get());
        ASSERT_GE(there, 0);
        ASSERT_EQ(device.Record(static_cast<std::size_t>(there), 1).size(), static_cast<std::size_t>(there));
        const bool ready = readyWithin(0);
        if (snd_pcm_avail_update(device.Get()) >= 960) continue;
        ++judged;
        EXPECT_FALSE(ready) << "ready with less than a period there";
    }
    EXPECT_EQ(judged, 1);
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(readyWithin(200));
    const double waited = SecondsSince(start);
    EXPECT_GT(waited, 0.0);
    EXPECT_LT(waited, 0.2);
    EXPECT_GE(snd_pcm_avail_update(device.Get()), 960);
}

// Capture first, then 0.2 s of sound 100 ms later: the recording hears silence until the
// playback started, the sound for as long as it sounded, silence after.
TEST_F(AlsaBenchPcmTest, APacedRecordingHearsThePlaybackWhenItSounded) {
    pcm->SetKeepsTime(true);
    Pcm recorder("hw:0", SND_PCM_STREAM_CAPTURE);
    Pcm player("hw:0", SND_PCM_STREAM_PLAYBACK);
    ASSERT_EQ(recorder.error, 0);
    ASSERT_EQ(player.error, 0);
    ASSERT_EQ(recorder.Configure(1, pacedRate), 0);
    ASSERT_EQ(player.Configure(2, pacedRate), 0);
    ASSERT_EQ(snd_pcm_start(recorder.Get()), 0);
    std::vector<std::int16_t> recorded;
    std::thread reader([&] { recorded = recorder.Record(24000, 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int played = player.Play(9600, 2, 8000);
    reader.join();
    ASSERT_EQ(played, 0);
    ASSERT_EQ(recorded.size(), 24000u);
    const auto first = std::find(recorded.begin(), recorded.end(), 8000) - recorded.begin();
    // The frame of the recording that the playback's first frame sounded at, by the streams'
    // own clocks, whenever a loaded machine let this thread start them.
    const auto expected =
        std::chrono::duration<double>(pcm->LatestStart(false) - pcm->LatestStart(true)).count() * pacedRate;
    EXPECT_GT(expected, 0.0);
    EXPECT_NEAR(static_cast<double>(first), expected, 1.0);
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.begin() + first, [](std::int16_t s) { return s == 0; }));
    // Both streams step at the same rate; their phase may put one frame either way.
    EXPECT_NEAR(static_cast<double>(std::count(recorded.begin(), recorded.end(), 8000)), 9600.0, 1.0);
    EXPECT_TRUE(std::all_of(recorded.begin() + first + 9600, recorded.end(), [](std::int16_t s) { return s == 0; }));
}

// A playback dropped with a second of its sound still queued falls silent at once: a recording
// hears it up to the drop, never its queued rest. The clock readings bracket the playback's
// start and its drop, so the bound holds however late the machine runs this thread.
TEST_F(AlsaBenchPcmTest, APacedPlaybackDroppedFallsSilentAtOnce) {
    pcm->SetKeepsTime(true);
    Pcm recorder("hw:0", SND_PCM_STREAM_CAPTURE);
    Pcm player("hw:0", SND_PCM_STREAM_PLAYBACK);
    ASSERT_EQ(recorder.error, 0);
    ASSERT_EQ(player.error, 0);
    ASSERT_EQ(recorder.Configure(1, pacedRate), 0);
    ASSERT_EQ(player.Configure(2, pacedRate, 1000000, 50000), 0);
    snd_pcm_uframes_t buffer = 0, period = 0;
    ASSERT_EQ(snd_pcm_get_params(player.Get(), &buffer, &period), 0);
    ASSERT_GE(buffer, pacedRate / 2);
    const std::vector<std::int16_t> tone(2 * buffer, 8000);
    ASSERT_EQ(snd_pcm_start(recorder.Get()), 0);
    std::vector<std::int16_t> recorded;
    std::thread reader([&] { recorded = recorder.Record(2 * pacedRate, 1); });
    const Clock::time_point beforeStart = Clock::now();
    const snd_pcm_sframes_t written = snd_pcm_writei(player.Get(), tone.data(), buffer);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int dropped = snd_pcm_drop(player.Get());
    const double soundedAtMost = SecondsSince(beforeStart) * pacedRate;
    reader.join();
    EXPECT_EQ(written, static_cast<snd_pcm_sframes_t>(buffer));
    EXPECT_EQ(dropped, 0);
    ASSERT_EQ(recorded.size(), 2u * pacedRate);
    const auto heard = std::count(recorded.begin(), recorded.end(), 8000);
    EXPECT_GE(heard, 2400) << "50 ms at least sounded before the drop";
    EXPECT_LE(static_cast<double>(heard), soundedAtMost + 1) << "of " << buffer << " frames queued";
}

// On a machine of several cards only the station's card is cabled: what another card plays
// reaches no recording, and what it records is silence.
TEST_F(AlsaBenchPcmTest, OnlyTheStationCardIsCabled) {
    pcm->SetStationCard("1");
    const struct {
        const char* player;
        const char* recorder;
        bool heard;
    } cases[] = {{"hw:0", "hw:1", false}, {"hw:1", "hw:0", false}, {"hw:1", "hw:1", true}, {"default", "hw:1", true}};
    for (const auto& row : cases) {
        pcm->NewRun();
        {
            Pcm player(row.player, SND_PCM_STREAM_PLAYBACK);
            ASSERT_EQ(player.error, 0) << row.player;
            ASSERT_EQ(player.Configure(1, 22050), 0);
            ASSERT_EQ(player.Play(2205, 1, 4000), 0);
        }
        Pcm recorder(row.recorder, SND_PCM_STREAM_CAPTURE);
        ASSERT_EQ(recorder.error, 0) << row.recorder;
        ASSERT_EQ(recorder.Configure(1, 22050), 0);
        const std::vector<std::int16_t> recorded = recorder.Record(2205, 1);
        ASSERT_EQ(recorded.size(), 2205u);
        EXPECT_EQ(std::count(recorded.begin(), recorded.end(), 4000), row.heard ? 2205 : 0)
            << row.player << " into " << row.recorder;
    }
}
