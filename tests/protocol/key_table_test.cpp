/*
 * Checks that kKeyTable agrees with itself and with the lookups by name and digit, which return
 * positions in it. Other tests here use an index as a position, so they rely on the first one
 * holding.
 */
#include "protocol/key_table.h"

#include <gtest/gtest.h>

namespace tessivane {
namespace {

TEST(KeyTable, IndicesMatchPositions) {
    for (int i = 0; i < kParameterCount; ++i) {
        EXPECT_EQ(kKeyTable[i].index, i);
    }
}

// A Hold entry must directly follow its plain key. A plain word of FFFFFFEF would give FFFFFFEE:
// two cleared bits, hence no single bit.
TEST(KeyTable, HoldVariantsClearBitZeroAsWell) {
    for (const KeyInfo& key : kKeyTable) {
        if (key.name.ends_with("Hold")) {
            const KeyInfo& plain = kKeyTable[key.index - 1];
            EXPECT_EQ(key.word, plain.word & ~1u) << key.name;
            EXPECT_EQ(key.singleBit, -1) << key.name;
        }
    }
}

TEST(KeyTable, KeypadMatrixBits) {
    // Column c, row r clears bit 31 - 8c - r.
    const int matrix[4][4] = {
        {24, 25, 26, 36}, {27, 28, 29, 37}, {30, 31, 32, 38}, {34, 33, 35, 39}};
    // Row 3, column 3 gives 31 - 24 - 3 = 4, the bit of key 39.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(kKeyTable[matrix[row][column]].singleBit, 31 - 8 * column - row);
        }
    }
}

TEST(KeyTable, NamesResolveCaseInsensitively) {
    EXPECT_EQ(keyIndexByName("enter"), 39);
    EXPECT_EQ(keyIndexByName("SOFTKEY1HOLD"), 17);
    EXPECT_EQ(keyIndexByName("Processor"), 2);
    EXPECT_EQ(keyIndexByName(""), std::nullopt);
    EXPECT_EQ(keyIndexByName("Enterr"), std::nullopt);
}

TEST(KeyTable, DigitsMapToTheirBits) {
    const int bits[10] = {20, 31, 23, 15, 30, 22, 14, 29, 21, 13};
    for (char c = '0'; c <= '9'; ++c) {
        auto key = digitKeyIndex(c);
        // An ASSERT, because the optional is dereferenced next.
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(kKeyTable[*key].singleBit, bits[c - '0']) << c;
    }
    EXPECT_EQ(digitKeyIndex('x'), std::nullopt);
    EXPECT_EQ(digitKeyIndex('.'), std::nullopt);
}

}  // namespace
}  // namespace tessivane
