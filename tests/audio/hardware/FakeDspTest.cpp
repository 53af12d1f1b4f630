/*
 * Opens /dev/dsp on a simulated machine and drives it with plain open, ioctl, read and close
 * calls, then compares what the caller got with what the FakeDsp recorded. Settings go through
 * ioctl requests and bytes come from a DspCaptureSource when one is set, else from the fake's own
 * silence. Grants, faults and refusals are set on the fake before the device is opened. The fake
 * learns of a close late, so the tests that check the request log or the end of a recording close
 * their descriptor first and then wait for the fake to notice.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/soundcard.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <thread>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "audio/hardware/FileDescriptor.h"
#include "tests/harness/BenchFixture.h"
#include "tests/harness/DroppedFileOverride.h"

using testing::Each;
using testing::ElementsAre;

namespace {

// Counts up from a start byte and notes how it was called.
class CountingSource : public DspCaptureSource {
public:
    // Keeps the format of each recording, so a test can check both how many recordings began and
    // with which settings.
    void BeginRecording(const DspFormat& format) override { began.push_back(format); }
    // Always fills the whole request. The counter carries on from one read to the next, so lost,
    // repeated or reordered bytes show up; after 255 it wraps to 0.
    std::size_t Read(const DspFormat&, unsigned char* buffer, std::size_t bytes) override {
        for (std::size_t i = 0; i < bytes; ++i) buffer[i] = next++;
        return bytes;
    }
    void EndRecording() override { ++ended; }

    std::vector<DspFormat> began;
    int ended = 0;
    unsigned char next = 1;
};

// umockdev notes a close on its own thread, a moment after close() returned.
constexpr std::chrono::milliseconds closeBound{2000};

// Sends one request and returns 0 or the errno of the failure, so a test can compare the outcome
// in one expression. The driver answers in the same word that carried the value; `granted`, when
// given, receives that word even if the request failed.
int Request(int fd, unsigned long request, int value, int* granted = nullptr) {
    int word = value;
    int result = ::ioctl(fd, request, &word);
    if (granted) *granted = word;
    return result < 0 ? errno : 0;
}

}  // namespace

// The fake is driven here by the calls a recorder makes, so that what the recorder's own tests
// see is known to be the fake's and not an accident of umockdev.
class FakeDspBench : public BenchFixture {};

// Covers the plain path: each setting is granted as asked, and a request the fake does not serve
// fails with ENOTTY but is still logged.
TEST_F(FakeDspBench, GrantsWhatIsAskedAndLogsEachRequest) {
    FakeDsp& dsp = AddDsp();
    {
        // The inner scope ends the descriptor's life before the wait below; with it still open, no
        // "close" could be logged.
        FileDescriptor fd(::open("/dev/dsp", O_RDONLY));
        ASSERT_TRUE(fd.IsOpen()) << errno;
        int granted = 0;
        EXPECT_EQ(Request(fd.Get(), SNDCTL_DSP_SETFMT, AFMT_U8, &granted), 0);
        EXPECT_EQ(granted, AFMT_U8);
        EXPECT_EQ(Request(fd.Get(), SNDCTL_DSP_CHANNELS, 2, &granted), 0);
        EXPECT_EQ(granted, 2);
        EXPECT_EQ(Request(fd.Get(), SNDCTL_DSP_SPEED, 22050, &granted), 0);
        EXPECT_EQ(granted, 22050);
        EXPECT_EQ(Request(fd.Get(), SNDCTL_DSP_GETBLKSIZE, 0), ENOTTY);
    }
    ASSERT_TRUE(dsp.WaitUntilClosed(closeBound));
    // The log keeps the order of the calls and shows asked and granted values side by side.
    // 0xc0045004 is the raw number of SNDCTL_DSP_GETBLKSIZE.
    EXPECT_THAT(dsp.Requests(), ElementsAre("open", "setfmt 0x8 -> 0x8", "channels 2 -> 2", "speed 22050 -> 22050",
                                            "unknown 0xc0045004", "close"));
}

// The answer must be the fake's grant and not an echo: in each row the asked and the granted value
// differ, for example 22050 asked and 48000 granted.
TEST_F(FakeDspBench, AnswersWithItsOwnGrants) {
    FakeDsp& dsp = AddDsp();
    dsp.GrantSampleFormat(AFMT_S16_LE);
    dsp.GrantChannels(1);
    dsp.GrantRate(48000);
    FileDescriptor fd(::open("/dev/dsp", O_RDONLY));
    ASSERT_TRUE(fd.IsOpen());
    const struct {
        unsigned long request;
        int asked;
        int granted;
    } rows[] = {
        {SNDCTL_DSP_SETFMT, AFMT_U8, AFMT_S16_LE}, {SNDCTL_DSP_CHANNELS, 2, 1}, {SNDCTL_DSP_SPEED, 22050, 48000}};
    for (const auto& row : rows) {
        int granted = 0;
        EXPECT_EQ(Request(fd.Get(), row.request, row.asked, &granted), 0);
        EXPECT_EQ(granted, row.granted) << std::hex << row.request;
    }
}

// Two reads of 100 and 200 bytes must join without a gap, and what the reader got, what the fake
// says it served and what the source produced must all be the same 300 bytes.
TEST_F(FakeDspBench, ServesTheSourceAndRemembersWhatItServed) {
    FakeDsp& dsp = AddDsp();
    CountingSource source;
    dsp.SetSource(&source);
    std::vector<unsigned char> got(300);
    {
        FileDescriptor fd(::open("/dev/dsp", O_RDONLY));
        ASSERT_TRUE(fd.IsOpen());
        ASSERT_EQ(Request(fd.Get(), SNDCTL_DSP_CHANNELS, 2), 0);
        ASSERT_EQ(Request(fd.Get(), SNDCTL_DSP_SPEED, 22050), 0);
        ASSERT_EQ(::read(fd.Get(), got.data(), 100), 100);
        ASSERT_EQ(::read(fd.Get(), got.data() + 100, 200), 200);
    }
    ASSERT_TRUE(dsp.WaitUntilClosed(closeBound));
    std::vector<unsigned char> expected(300);
    // Wraps just as the source's counter does: 1 to 255, then 0, then 1 to 44, which makes 300
    // bytes.
    std::iota(expected.begin(), expected.end(), static_cast<unsigned char>(1));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(dsp.Served(), expected);
    // Both reads belong to one recording. Its format holds the channels and rate requested after
    // the open, so it cannot have begun at the open itself.
    ASSERT_EQ(source.began.size(), 1u);
    // No sample format was requested in this test, so this is the format the device starts with.
    EXPECT_EQ(source.began[0].sampleFormat, AFMT_U8);
    EXPECT_EQ(source.began[0].channels, 2);
    EXPECT_EQ(source.began[0].rate, 22050);
    EXPECT_EQ(source.ended, 1);
}

// In unsigned 8-bit samples the middle value 128 is silence. The buffer starts as zeros, so the
// 128s can only have come from the read.
TEST_F(FakeDspBench, ServesSilenceWithoutASource) {
    AddDsp();
    FileDescriptor fd(::open("/dev/dsp", O_RDONLY));
    ASSERT_TRUE(fd.IsOpen());
    std::vector<unsigned char> got(64, 0);
    ASSERT_EQ(::read(fd.Get(), got.data(), got.size()), 64);
    EXPECT_THAT(got, Each(128));
}

// Selects how the data stops after 150 bytes: as an end of data, where reads return 0, or as an
// error.
struct ReadFaultRow {
    const char* name;
    bool ends;  // else the reads fail with EIO
};

class FakeDspReadFault : public FakeDspBench, public testing::WithParamInterface<ReadFaultRow> {};

// The limit of 150 lies inside the second read of 100 bytes: the first returns 100, the second the
// remaining 50, and only the third shows the end or the error.
TEST_P(FakeDspReadFault, TakesEffectWhereItIsSet) {
    FakeDsp& dsp = AddDsp();
    if (GetParam().ends)
        dsp.EndDataAfter(150);
    else
        dsp.FailReadsAfter(150, EIO);
    FileDescriptor fd(::open("/dev/dsp", O_RDONLY));
    ASSERT_TRUE(fd.IsOpen());
    unsigned char buffer[100];
    EXPECT_EQ(::read(fd.Get(), buffer, 100), 100);
    if (GetParam().ends) {
        EXPECT_EQ(::read(fd.Get(), buffer, 100), 50);
        EXPECT_EQ(::read(fd.Get(), buffer, 100), 0);
        return;
    }
    EXPECT_EQ(::read(fd.Get(), buffer, 100), 50) << "the bytes before the fault still come";
    // Cleared so that an EIO found afterwards must come from this read.
    errno = 0;
    EXPECT_EQ(::read(fd.Get(), buffer, 100), -1);
    EXPECT_EQ(errno, EIO);
}

INSTANTIATE_TEST_SUITE_P(Faults, FakeDspReadFault,
                         testing::Values(ReadFaultRow{"DataEnds", true}, ReadFaultRow{"ReadError", false}),
                         [](const testing::TestParamInfo<ReadFaultRow>& info) { return std::string(info.param.name); });

// A busy device still opens; EBUSY comes from the requests and reads that follow. The failed
// format request appears in the log, while the failed read leaves no entry.
TEST_F(FakeDspBench, ABusyDeviceRefusesEveryRequestAndRead) {
    FakeDsp& dsp = AddDsp();
    dsp.SetBusy(true);
    {
        FileDescriptor fd(::open("/dev/dsp", O_RDONLY));
        ASSERT_TRUE(fd.IsOpen()) << std::strerror(errno);
        EXPECT_EQ(Request(fd.Get(), SNDCTL_DSP_SETFMT, AFMT_U8), EBUSY);
        unsigned char buffer[10];
        errno = 0;
        ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        // Saved at once, because the checks that follow may make calls that change errno.
        int readError = errno;
        EXPECT_EQ(got, -1);
        EXPECT_EQ(readError, EBUSY) << std::strerror(readError);
    }
    ASSERT_TRUE(dsp.WaitUntilClosed(closeBound));
    EXPECT_THAT(dsp.Requests(), ElementsAre("open", "setfmt failed: EBUSY", "close"));
}

// Here the refusal comes from the node's permissions, so the open itself fails and the fake
// neither logs a request nor counts a reader.
TEST_F(FakeDspBench, ANodeWithoutPermissionsRefusesTheOpen) {
    FakeDsp& dsp = AddDsp();
    dsp.DenyAccess();
    // Must be in place before the open: on Linux a process with CAP_DAC_OVERRIDE, as root usually
    // has, passes over permission bits.
    DroppedFileOverride asAnyUser;
    errno = 0;
    FileDescriptor fd(::open("/dev/dsp", O_RDONLY));
    EXPECT_FALSE(fd.IsOpen());
    EXPECT_EQ(errno, EACCES);
    EXPECT_THAT(dsp.Requests(), testing::IsEmpty()) << "a refused open never reaches the driver";
    EXPECT_EQ(dsp.OpenReaders(), 0);
}

// Counts the recordings that begin and end; read while umockdev's thread serves reads.
class RecordingCounter : public DspCaptureSource {
public:
    void BeginRecording(const DspFormat&) override { ++began; }
    std::size_t Read(const DspFormat&, unsigned char* buffer, std::size_t bytes) override {
        std::fill(buffer, buffer + bytes, 128);
        return bytes;
    }
    void EndRecording() override { ++ended; }

    // Atomic because the test's thread reads the counts while another thread may be raising them.
    std::atomic<int> began{0};
    std::atomic<int> ended{0};
};

// umockdev may tell of one reader's close only after the next reader opened: the new open
// ends the old recording, and the old reader's late close leaves the new one running.
TEST_F(FakeDspBench, AReaderThatOpensEndsTheRecordingOfOneThatHasNotClosedYet) {
    FakeDsp& dsp = AddDsp();
    RecordingCounter source;
    dsp.SetSource(&source);
    unsigned char bytes[10];
    // Held by pointer so that it can be closed in mid-test while the second reader stays open.
    auto first = std::make_unique<FileDescriptor>(::open("/dev/dsp", O_RDONLY));
    ASSERT_TRUE(first->IsOpen());
    ASSERT_EQ(::read(first->Get(), bytes, sizeof bytes), 10);
    FileDescriptor second(::open("/dev/dsp", O_RDONLY));
    ASSERT_TRUE(second.IsOpen());
    ASSERT_EQ(::read(second.Get(), bytes, sizeof bytes), 10);
    EXPECT_EQ(source.began, 2);
    EXPECT_EQ(source.ended, 1) << "the second open ended the first recording";
    first.reset();
    // Polls every 5 ms until the fake has noticed the first close, for closeBound at most. The
    // check after the loop tells whether it did or the time ran out.
    for (auto start = std::chrono::steady_clock::now();
         dsp.OpenReaders() > 1 && std::chrono::steady_clock::now() - start < closeBound;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(dsp.OpenReaders(), 1);
    EXPECT_EQ(source.ended, 1) << "the first reader's close ends nothing";
    // Another read on the open descriptor must be served without a new recording, so `began` stays
    // at 2.
    ASSERT_EQ(::read(second.Get(), bytes, sizeof bytes), 10);
    EXPECT_EQ(source.began, 2) << "the second recording goes on";
    // The source goes before the node: nothing may call it after this.
    dsp.SetSource(nullptr);
}
