// ECC 200 symbol decoding from module grids: every size of zint and
// dmtxwrite, the finder and clock tests, orientation of rectangles, and
// error correction up to and beyond its capacity.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "recognition/datamatrix/datamatrix_decoder.hpp"
#include "recognition/datamatrix/datamatrix_encodation_decoder.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"

namespace zelkar::recognition {
namespace {

// Widens each char to one UTF-16 unit, which gives the same text only for ASCII input.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Printable data of n characters that the shell passes through single quotes.
std::string Sample(size_t n, uint32_t seed) {
    static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -.:/+";
    // The standard fixes mt19937's output for a given seed, and a plain remainder stands in for a
    // library distribution, so a seed gives the same text on every platform.
    std::mt19937 rng(seed);
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(kChars[rng() % kChars.size()]);
    return s;
}

BitGrid Transposed(const BitGrid& g) {
    // BitGrid takes its width first, so the swapped arguments make a grid as wide as the source is
    // tall.
    BitGrid t(g.VectorCount(), g.BitsPerVector());
    for (int32_t y = 0; y < g.VectorCount(); ++y)
        for (int32_t x = 0; x < g.BitsPerVector(); ++x) t.Set(y, x, g.Get(x, y));
    return t;
}

TEST(DataMatrixDecoder, EveryZintSizeDecodes) {
    for (int vers = 1; vers <= 30; ++vers) {
        int rows = 0, columns = 0;
        testing::ZintDataMatrixSize(vers, rows, columns);
        const auto size = DataMatrixSymbolSize::Lookup(rows, columns);
        ASSERT_TRUE(size.has_value()) << vers;
        // Near the capacity, so that every block carries data.
        const std::string data = Sample(static_cast<size_t>(std::max(1, size->DataCodewords() - 2)), vers);
        const BitGrid grid = testing::ZintDataMatrixGrid(vers, data);
        // Without the two size checks, a grid of another size could decode well and leave this
        // version untested.
        ASSERT_EQ(grid.VectorCount(), rows) << vers;
        ASSERT_EQ(grid.BitsPerVector(), columns) << vers;
        EXPECT_EQ(DataMatrixDecoder::Decode(grid), U16(data)) << vers;
    }
}

TEST(DataMatrixDecoder, EveryDmtxwriteSizeDecodes) {
    for (int32_t i = 0; i < DataMatrixSymbolSize::kCount; ++i) {
        const auto& e = DataMatrixSymbolSize::Entry(i);
        const std::string option = "-s " + std::to_string(e.Rows) + "x" + std::to_string(e.Columns);
        const std::string data = Sample(static_cast<size_t>(std::max(1, e.GroupData[0] - 4)), 100 + i);
        const BitGrid grid = testing::DmtxGrid(data, option);
        ASSERT_EQ(grid.VectorCount(), e.Rows) << option;
        EXPECT_EQ(DataMatrixDecoder::Decode(grid), U16(data)) << option;
    }
}

TEST(DataMatrixDecoder, Gs1DataKeepsItsFnc1Markers) {
    const BitGrid grid = testing::ZintDataMatrixGrid(10, "[01]09501101530003[10]AB-123[17]140704", "--gs1");
    const std::u16string f(1, DataMatrixEncodationDecoder::kFnc1);
    // Application identifier 01 has a fixed length, so no marker follows it; 10 varies in length,
    // so one must end it before 17. The leading marker flags the data as GS1.
    EXPECT_EQ(DataMatrixDecoder::Decode(grid), f + u"0109501101530003" u"10AB-123" + f + u"17140704");
}

TEST(DataMatrixDecoder, C40EndingInOneAsciiCodewordReadsWhole) {
    // A 14 x 14 symbol holds 8 data codewords: one latch to C40, six for the nine letters, and one
    // left for the digit pair 12 in ASCII. No room remains for an unlatch, so the decoder must
    // leave C40 without one.
    const BitGrid grid = testing::DmtxGrid("ABCDEFGHI12", "-e c -s 14x14");
    EXPECT_EQ(DataMatrixDecoder::Decode(grid), std::u16string(u"ABCDEFGHI12"));
}

TEST(DataMatrixDecoder, FinderAndClockTests) {
    const BitGrid good = testing::ZintDataMatrixGrid(1, "AB");
    ASSERT_EQ(DataMatrixDecoder::Decode(good), std::u16string(u"AB"));
    // 7 of 10 dark modules in the solid column pass, 6 do not.
    BitGrid seven = good;
    for (int r = 1; r < 4; ++r) seven.Set(0, r, false);
    EXPECT_TRUE(DataMatrixDecoder::CheckSymbol(seven).has_value());
    BitGrid six = seven;
    six.Set(0, 4, false);
    EXPECT_FALSE(DataMatrixDecoder::Decode(six).has_value());
    // An all-dark top row; a top row whose alternation starts light.
    BitGrid dark = good;
    for (int c = 0; c < 10; ++c) dark.Set(c, 0, true);
    EXPECT_FALSE(DataMatrixDecoder::Decode(dark).has_value());
    BitGrid shifted = good;
    // Column 0 loses its top module here but keeps 9 of 10 dark, enough to pass, so the solid
    // column is not what refuses this grid.
    for (int c = 0; c < 10; ++c) shifted.Set(c, 0, c % 2 == 1);
    EXPECT_FALSE(DataMatrixDecoder::Decode(shifted).has_value());
}

TEST(DataMatrixDecoder, RectanglesDecodeOnlyWiderThanTall) {
    const BitGrid grid = testing::ZintDataMatrixGrid(25, "abc");
    EXPECT_EQ(DataMatrixDecoder::Decode(grid), std::u16string(u"abc"));
    // Transposing makes the 18 x 8 symbol stand upright and also moves its solid L from the left
    // and bottom to the top and right.
    EXPECT_FALSE(DataMatrixDecoder::Decode(Transposed(grid)).has_value());
    // Neither side is in the size table: 11 is odd, and 146 lies beyond the largest, 144.
    EXPECT_FALSE(DataMatrixDecoder::Decode(BitGrid(11, 11)).has_value());
    EXPECT_FALSE(DataMatrixDecoder::Decode(BitGrid(146, 146)).has_value());
}

// Codewords of a grid, damaged in the given positions, then corrected.
std::optional<std::vector<uint8_t>> CorrectDamaged(const BitGrid& grid, const std::vector<int>& positions) {
    // Runs the decoder's steps one by one so that damage lands on chosen codewords rather than on
    // modules. An empty result can also mean a failed symbol check, so a refusal counts only for a
    // grid that decodes undamaged.
    const auto size = DataMatrixDecoder::CheckSymbol(grid);
    if (!size) return std::nullopt;
    auto cw = DataMatrixDecoder::ReadCodewords(DataMatrixDecoder::ExtractDataRegions(grid, *size), size->TotalCodewords());
    // XOR with a nonzero value changes the codeword for certain, but a position listed twice would
    // restore it. Positions must be distinct and below the total, as the index is unchecked.
    for (int p : positions) cw[static_cast<size_t>(p)] ^= 0x5A;
    return DataMatrixDecoder::CorrectAndAssemble(cw, *size);
}

TEST(DataMatrixDecoder, ErrorCorrectionUpToItsCapacityAndNoFurther) {
    const BitGrid small = testing::ZintDataMatrixGrid(1, "AB");
    const auto clean = DataMatrixDecoder::DecodeCodewords(small);
    ASSERT_TRUE(clean.has_value());
    EXPECT_EQ(CorrectDamaged(small, {0, 6}), clean);      // 2 of 5 check codewords' worth
    // Five check codewords keep valid words at least six places apart, so three errors are always
    // noticed and cannot pass as another word's two.
    EXPECT_FALSE(CorrectDamaged(small, {0, 3, 6}).has_value());

    // 144 x 144: codewords 1558 and 1559 open the check codewords of blocks 8 and 9.
    const std::string data = Sample(1500, 7);
    const BitGrid big = testing::ZintDataMatrixGrid(24, data);
    const auto bigClean = DataMatrixDecoder::DecodeCodewords(big);
    ASSERT_TRUE(bigClean.has_value());
    std::vector<int> block0;  // 31 codewords of block 0, data and check codewords alike
    // Codewords are interleaved over ten blocks, so multiples of 10 belong to block 0, which has
    // 218. Stepping by 70 modulo 218 gives 31 distinct even indexes: k = 3 gives 2100, k = 4 gives
    // 620.
    for (int k = 0; k < 31; ++k) block0.push_back(k * 70 % 218 * 10);
    EXPECT_EQ(CorrectDamaged(big, block0), bigClean);
    // Index 217 is odd, so the loop never chose it: this is a 32nd error, one past the 31 that 62
    // check codewords can repair.
    block0.push_back(2170);
    EXPECT_FALSE(CorrectDamaged(big, block0).has_value());
    // One error each in blocks 8, 9 and 7, by the last digit of the position.
    EXPECT_EQ(CorrectDamaged(big, {1558, 1559, 2177}), bigClean);
}

TEST(DataMatrixDecoder, DamagedModulesAreRepaired) {
    const std::string data = Sample(30, 3);
    BitGrid grid = testing::ZintDataMatrixGrid(8, data);  // 24 x 24, 24 check codewords
    // The square lies clear of the border patterns. 24 check codewords repair 12 codewords, so the
    // 16 flipped modules are repairable only because neighbours share codewords.
    for (int y = 9; y < 13; ++y)
        for (int x = 9; x < 13; ++x) grid.Set(x, y, !grid.Get(x, y));
    EXPECT_EQ(DataMatrixDecoder::Decode(grid), U16(data));
}

}  // namespace
}  // namespace zelkar::recognition
