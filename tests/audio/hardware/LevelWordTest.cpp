/*
 * Checks the packing of a left and a right level into one mixer word, and the unpacking, against
 * fixed words and with extra high bits set.
 */
#include "audio/hardware/LevelWord.h"

#include <gtest/gtest.h>

namespace {

struct WordCase {
    const char* name;
    int left;
    int right;
    int word;
};

class LevelWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(LevelWord, BuildsAndTakesApartBothSides) {
    const WordCase& c = GetParam();
    // In the "unequal" row, 99 * 256 + 1 is 25345, or 0x6301. Unequal sides would reveal a swap
    // that equal ones hide.
    EXPECT_EQ(levelword::Of(c.left, c.right), c.word);
    EXPECT_EQ(levelword::Left(c.word), c.left);
    EXPECT_EQ(levelword::Right(c.word), c.right);
}

// The word as the OSS mixer writes it: right * 256 + left.
INSTANTIATE_TEST_SUITE_P(Sides, LevelWord,
                         ::testing::Values(WordCase{"silent", 0, 0, 0x0000}, WordCase{"full", 100, 100, 0x6464},
                                           WordCase{"leftOnly", 75, 0, 0x004B}, WordCase{"rightOnly", 0, 30, 0x1E00},
                                           WordCase{"unequal", 1, 99, 0x6301}),
                         [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

TEST(LevelWordBits, BitsAboveTheTwoLevelsAreDropped) {
    // The levels take the low 16 bits, here 60 * 256 + 40 = 0x3C28. The constant sets bits above
    // them only, so the full word is 0x7A3C28.
    const int word = 0x7A0000 | levelword::Of(40, 60);
    EXPECT_EQ(levelword::Levels(word), levelword::Of(40, 60));
    EXPECT_EQ(levelword::Left(word), 40);
    EXPECT_EQ(levelword::Right(word), 60);
}

}  // namespace
