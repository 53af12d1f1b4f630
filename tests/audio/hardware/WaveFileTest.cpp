/*
 * Checks the encoding and decoding of 8-bit PCM WAVE files, and the replacement of a file in one
 * step. The WaveFile tests work on byte strings in memory: they encode samples, then inspect fixed
 * header offsets, decode again, or damage the bytes and expect no result. The AtomicFile tests
 * work in a scratch directory and list its files, since the promise is about what another reader
 * sees before Commit, after it, and when it never comes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "audio/hardware/AtomicFile.h"
#include "audio/hardware/WaveFile.h"
#include "common/VokError.h"
#include "tests/harness/EndedProcess.h"
#include "simulator/machine/TempDirectory.h"

using testing::IsEmpty;

namespace {

// Reads a little-endian number of size bytes, going from the last byte to the first so that the
// highest one is shifted furthest. The bytes 22 56 00 00 (hex) give 0x5622, which is 22050.
// Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended where char is
// signed and spoil the higher bits.
std::uint32_t Word(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

// The rows cover no samples at all, odd and even lengths, and an odd length on two channels. The
// samples count is in bytes over all channels, not per channel.
TEST(WaveFile, WritesTheCanonicalHeaderOfEightBitPcm) {
    const struct {
        int channels;
        std::size_t samples;
    } rows[] = {{1, 0}, {1, 11025}, {2, 44100}, {2, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.channels << " channels, " << row.samples << " samples");
        std::string bytes = WaveFile(row.channels, 22050, std::vector<unsigned char>(row.samples, 128)).Encode();
        // A RIFF chunk takes up an even number of bytes, so an odd length grows by one: 11025
        // samples occupy 11026 bytes. The file then has 11070 bytes and the RIFF size reads 11062,
        // while the data size stays 11025.
        std::size_t padded = row.samples + (row.samples & 1);
        ASSERT_EQ(bytes.size(), 44 + padded);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(Word(bytes, 4, 4), 36 + padded);
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Word(bytes, 16, 4), 16u);
        EXPECT_EQ(Word(bytes, 20, 2), 1u) << "PCM";
        EXPECT_EQ(Word(bytes, 22, 2), static_cast<std::uint32_t>(row.channels));
        EXPECT_EQ(Word(bytes, 24, 4), 22050u);
        EXPECT_EQ(Word(bytes, 28, 4), 22050u * row.channels) << "bytes per second";
        EXPECT_EQ(Word(bytes, 32, 2), static_cast<std::uint32_t>(row.channels)) << "block align";
        EXPECT_EQ(Word(bytes, 34, 2), 8u);
        EXPECT_EQ(bytes.substr(36, 4), "data");
        EXPECT_EQ(Word(bytes, 40, 4), row.samples) << "the pad byte is not data";
    }
}

TEST(WaveFile, ReadsBackWhatItWrote) {
    std::vector<unsigned char> samples;
    // 13 and 256 have no common factor, so the low bytes of i * 13 run through all 256 values
    // before repeating. The odd count of 1001 forces a pad byte, which must not come back as a
    // sample.
    for (int i = 0; i < 1001; ++i) samples.push_back(static_cast<unsigned char>(i * 13));
    for (int channels : {1, 2}) {
        std::optional<WaveFile> read = WaveFile::Decode(WaveFile(channels, 22050, samples).Encode());
        ASSERT_TRUE(read) << channels;
        EXPECT_EQ(read->Channels(), channels);
        EXPECT_EQ(read->Rate(), 22050);
        EXPECT_EQ(read->Samples(), samples);
    }
}

TEST(WaveFile, SkipsChunksItDoesNotKnow) {
    std::string bytes = WaveFile(1, 22050, {1, 2, 3, 4}).Encode();
    // A "LIST" chunk of odd size (padded) between the format and the data.
    std::string list = std::string("LIST") + '\x03' + std::string(3, '\0') + "abc" + '\0';
    // Offset 36 is where the 12-byte RIFF header and the 24-byte format chunk end. The inserted
    // chunk takes 12 bytes: 8 of header, 3 of content and 1 of padding. A reader that stepped by
    // the stated size of 3 alone would land on the pad byte and miss "data".
    bytes.insert(36, list);
    std::optional<WaveFile> read = WaveFile::Decode(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Samples(), (std::vector<unsigned char>{1, 2, 3, 4}));
}

TEST(WaveFile, RefusesWhatIsNotAnEightBitPcmFile) {
    // Each bad file differs from this valid one in one respect, so a refusal can be traced to that
    // respect. Setting a single byte is enough because the low byte of a field comes first and the
    // values are small.
    std::string good = WaveFile(2, 22050, std::vector<unsigned char>(10, 128)).Encode();
    std::string sixteenBits = good;
    sixteenBits[34] = 16;
    std::string compressed = good;
    compressed[20] = 3;
    std::string noChannels = good;
    noChannels[22] = 0;
    std::string dataTooLong = good;
    // The file carries 10 data bytes, so a stated size of 11 reaches one byte past the end.
    dataTooLong[40] = 11;
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {{"empty", ""},
                {"not RIFF", "RIFX" + good.substr(4)},
                {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
                {"16 bits", sixteenBits},
                {"not PCM", compressed},
                {"no channels", noChannels},
                {"data past the end", dataTooLong},
                {"header only", good.substr(0, 36)}};
    // The last row stops at byte 36, with a complete format chunk but no data chunk.
    for (const auto& row : rows) EXPECT_FALSE(WaveFile::Decode(row.bytes)) << row.name;
}

TEST(WaveFile, ReadingAMissingFileGivesNothing) {
    TempDirectory scratch;
    EXPECT_FALSE(WaveFile::Read(scratch.Path() + "/none.wav"));
}

TEST(AtomicFile, ShowsTheContentOnlyOnceCommitted) {
    TempDirectory scratch;
    std::string path = scratch.WriteFile("tempfile.wav", "old");
    {
        // The inner scope ends the AtomicFile's life before the final checks, so they also cover
        // what its destructor leaves behind.
        AtomicFile file(path);
        file.Write("new content");
        EXPECT_EQ(FileNames(scratch.Path()).size(), 2u) << "a temporary file beside it";
        std::ifstream before(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "old");
        file.Commit();
    }
    std::ifstream after(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "new content");
    EXPECT_EQ(FileNames(scratch.Path()), std::vector<std::string>{"tempfile.wav"});
}

// Destroying the object without Commit must remove the temporary file and must not create the
// target, so the directory ends up empty.
TEST(AtomicFile, LeavesNothingNewWhenNeverCommitted) {
    TempDirectory scratch;
    {
        AtomicFile file(scratch.Path() + "/tempfile.wav");
        file.Write("half a recording");
    }
    EXPECT_THAT(FileNames(scratch.Path()), IsEmpty());
}

// The constructor itself has to fail, before anything is written. The error carries the path the
// caller asked for, not the temporary's name, and the system's text for the reason.
TEST(AtomicFile, RaisesTheReasonWhenTheDirectoryIsMissing) {
    TempDirectory scratch;
    try {
        AtomicFile file(scratch.Path() + "/missing/tempfile.wav");
        ADD_FAILURE() << "created a file in a missing directory";
    } catch (const VokError& error) {
        EXPECT_EQ(error.GetText2(), scratch.Path() + "/missing/tempfile.wav");
        EXPECT_EQ(error.GetText3(), "No such file or directory");
    }
}

// A recorder killed before its rename leaves its temporary: the next recording beside it
// removes it, and leaves a live recorder's alone.
TEST(AtomicFile, RemovesTheTemporaryOfARecorderThatNoLongerRuns) {
    TempDirectory scratch;
    std::string dead = ".tempfile.wav." + std::to_string(EndedProcessId()) + ".Xy12Zw";
    // The parent process serves as a live recorder: its id belongs to a running process other than
    // this one.
    std::string live = ".tempfile.wav." + std::to_string(::getppid()) + ".Xy12Zw";
    scratch.WriteFile(dead, "half a recording");
    scratch.WriteFile(live, "a recording under way");
    {
        AtomicFile file(scratch.Path() + "/tempfile.wav");
        std::vector<std::string> names = FileNames(scratch.Path());
        ASSERT_EQ(names.size(), 2u);
        // Which of the two names comes first depends on the process ids, so the test's own
        // temporary is found as the one that is not the live recorder's.
        std::string own = names[0] == live ? names[1] : names[0];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(own.rfind(".tempfile.wav." + std::to_string(::getpid()) + ".", 0), 0u)
            << own << ": the temporary says whose it is";
        EXPECT_NE(std::find(names.begin(), names.end(), live), names.end());
        file.Write("new");
        file.Commit();
    }
    EXPECT_EQ(FileNames(scratch.Path()), (std::vector<std::string>{live, "tempfile.wav"}));
}
