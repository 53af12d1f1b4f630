// The one reading of sound files' chunks: the bounds every reader shares and what a file cut
// short leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "common/WaveLayout.h"
#include "simulator/machine/TempDirectory.h"

namespace {

// Appends the low bytes of value, least significant first, as RIFF stores its numbers: 1000 in
// four bytes becomes e8 03 00 00. size may be 4 at most, because shifting a 32-bit value by 32 or
// more is undefined.
void Put(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// namedSize goes into the header as given and is not checked against body, so a test can name more
// bytes than follow. A body of odd length gets one zero byte that the size does not count: "abc"
// with size 3 takes 4 + 4 + 3 + 1 = 12 bytes.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t namedSize) {
    std::string chunk = id;
    Put(chunk, namedSize, 4);
    return chunk + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// The fields add up to the 16 bytes named in the header. Two channels of 16 bits give a block of 4
// bytes and a rate of 22050 * 4 = 88200 bytes a second.
std::string Format(int channels, int bits) {
    std::string body;
    Put(body, 1, 2);
    Put(body, static_cast<std::uint32_t>(channels), 2);
    Put(body, 22050, 4);
    // In 32 bits, as the file holds them: 65535 channels of 22050 frames overflow an int.
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * static_cast<std::uint32_t>(bits) / 8;
    Put(body, 22050u * blockAlign, 4);
    Put(body, blockAlign, 2);
    Put(body, static_cast<std::uint32_t>(bits), 2);
    return Chunk("fmt ", body, 16);
}

std::string Riff(const std::string& chunks) {
    std::string file = "RIFF";
    // The size counts the four bytes of "WAVE" and the chunks, but neither "RIFF" nor the size
    // field itself.
    Put(file, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    return file + "WAVE" + chunks;
}

}  // namespace

TEST(WaveLayout, TakesOneToEightChannelsAndNoMore) {
    for (int channels : {1, 2, 8}) {
        // The layout's data is a view into the bytes parsed, which must outlive it.
        const std::string bytes = Riff(Format(channels, 8) + Chunk("data", "abcdefgh", 8));
        std::optional<WaveLayout> layout = WaveLayout::Parse(bytes);
        ASSERT_TRUE(layout) << channels;
        EXPECT_EQ(layout->channels, channels);
        EXPECT_EQ(layout->data, "abcdefgh");
    }
    // 9 is the first count past the bound and 65535 the largest the two-byte field can hold. The
    // bytes may be a temporary here because no layout is kept.
    for (int channels : {9, 65535}) {
        std::string error;
        EXPECT_FALSE(WaveLayout::Parse(Riff(Format(channels, 8) + Chunk("data", "ab", 2)), &error)) << channels;
        EXPECT_EQ(error, "more than 8 channels");
    }
}

TEST(WaveLayout, FindsTheChunksPastOthersAndSaysWhenTheDataIsCutShort) {
    // An odd chunk (padded) between them; a data size naming 1000 bytes where five follow.
    const std::string bytes =
        Riff(Format(2, 16) + Chunk("LIST", "abc", 3) + "data" + std::string("\xe8\x03\0\0", 4) + "12345");
    std::optional<WaveLayout> layout = WaveLayout::Parse(bytes);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->cutShort);
    EXPECT_EQ(layout->data, "12345");
    EXPECT_EQ(layout->SampleCount(), 2u) << "one whole frame of two 16-bit samples";
    // Where the samples start and how many bytes the chunk names, for a reader that goes on.
    EXPECT_EQ(bytes.substr(layout->dataOffset, 5), "12345");
    EXPECT_EQ(layout->dataBytesNamed, 1000u);
    const std::string wholeBytes = Riff(Format(1, 8) + Chunk("data", "12345", 5));
    std::optional<WaveLayout> whole = WaveLayout::Parse(wholeBytes);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->cutShort);
    EXPECT_EQ(whole->SampleCount(), 5u);
}

TEST(WaveLayout, ReadsNoFileLongerThanTheBoundAndSaysWhy) {
    TempDirectory directory;
    const std::string path = directory.Path() + "/long.wav";
    // One byte past the bound is enough to be refused. The temporary stream closes at the end of
    // the statement, so the whole file is on disk before it is read.
    std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(WaveLayout::maxFileBytes) + 1, 'x');
    std::string error;
    EXPECT_FALSE(WaveLayout::ReadFile(path, &error));
    EXPECT_EQ(error, path + " is longer than 16 MiB");
    EXPECT_FALSE(WaveLayout::ReadFile(directory.Path() + "/missing.wav", &error));
    EXPECT_EQ(error, "cannot open " + directory.Path() + "/missing.wav");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Riff(Format(1, 8) + Chunk("data", "ab", 2));
    std::optional<std::string> bytes = WaveLayout::ReadFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(WaveLayout::Parse(*bytes));
}
