// Data Matrix ECC 000-140: module placement, the convolutional codes and
// their sequential decoding, the prefix, formats and CRC, and symbols of the
// test encoder read back at every size of every level.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "recognition/datamatrix/ecc000140_convolutional.hpp"
#include "recognition/datamatrix/ecc000140_decoder.hpp"
#include "recognition/datamatrix/ecc000140_placement.hpp"
#include "recognition/datamatrix/ecc000140_test_encoder.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

TEST(Ecc000140Placement, TablesFollowThePlacementRule) {
    const std::vector<std::vector<int32_t>> seven = {
        {2, 45, 10, 38, 24, 21, 1},  {12, 40, 26, 5, 33, 19, 47}, {22, 31, 29, 15, 43, 8, 36},
        {34, 20, 48, 13, 41, 27, 6}, {44, 9, 37, 23, 17, 30, 16}, {39, 25, 4, 32, 18, 46, 11},
        {0, 28, 14, 42, 7, 35, 3}};
    EXPECT_EQ(Ecc000140PlacementTables::TableForSize(7), seven);
    EXPECT_EQ(Ecc000140PlacementTables::RowOrder(9), (std::vector<int32_t>{0, 8, 4, 2, 6, 1, 5, 3, 7}));
    EXPECT_EQ(Ecc000140PlacementTables::TableForSize(9)[2][3], 4);
    const auto& t47 = Ecc000140PlacementTables::TableForSize(47);
    const std::pair<int, int> cells[] = {{6, 33}, {22, 1}, {42, 8}, {10, 25}, {26, 40}, {34, 24}};
    // Entry b - 4 is the row and column where bit b lies: row 6, column 33 holds 4, and row 26,
    // column 40 holds 8.
    for (int b = 4; b <= 9; ++b) EXPECT_EQ(t47[cells[b - 4].first][cells[b - 4].second], b) << b;
    EXPECT_EQ(t47[30][32], 774);
    EXPECT_EQ(t47[15][37], 2208);
    for (int n = 7; n <= 47; n += 2) {
        const auto& t = Ecc000140PlacementTables::TableForSize(n);
        // Each table must be a permutation of 0 to n * n - 1: at() throws on a larger number, and
        // a repeated or absent one leaves fewer than n * n counters at exactly 1.
        std::vector<int> seen(static_cast<size_t>(n * n), 0);
        for (const auto& row : t)
            for (int v : row) ++seen.at(static_cast<size_t>(v));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n * n) << n;
        // The four corners hold the first four bits at every size: bottom left 0, top right 1, top
        // left 2, bottom right 3.
        EXPECT_EQ(t[n - 1][0], 0);
        EXPECT_EQ(t[0][n - 1], 1);
        EXPECT_EQ(t[0][0], 2);
        EXPECT_EQ(t[n - 1][n - 1], 3);
    }
    // Only odd sizes up to 47 have a table; with the border of one module on each side, 47 belongs
    // to a 49 x 49 symbol.
    EXPECT_THROW(Ecc000140PlacementTables::TableForSize(8), ArgumentOutOfRangeException);
    EXPECT_THROW(Ecc000140PlacementTables::TableForSize(49), ArgumentOutOfRangeException);
    std::vector<std::vector<uint8_t>> corner(7, std::vector<uint8_t>(7, 0));
    // The bottom left module is bit 0, so this one dark module must come out first and alone.
    corner[6][0] = 1;
    const auto bits = Ecc000140PlacementTables::ReadBits(corner);
    EXPECT_EQ(bits[0], 1);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), 1), 1);
}

TEST(Ecc000140Prefix, HeadersFormatsAndCrc) {
    auto bits = [](const std::string& s) {
        BitList b;
        for (char c : s) b.push_back(c == '1');
        return b;
    };
    EXPECT_EQ(Ecc000140Decoder::DetectEccLevel(bits("0111000000111111111")), 4);
    EXPECT_EQ(Ecc000140Decoder::DetectEccLevel(bits("0111000000111111101")), 4);   // one wrong bit
    // The result is a level number, not an ECC name: 1 is ECC 000, 3 is ECC 080, 4 is ECC 100 and
    // 0 means that no level fits.
    EXPECT_EQ(Ecc000140Decoder::DetectEccLevel(bits("0111000000111000111")), 3);   // ECC 080 before ECC 100
    // This differs in two bits from the first string above, which gives 4, but in only one from
    // the string just before, which gives 3.
    EXPECT_EQ(Ecc000140Decoder::DetectEccLevel(bits("0111000000111001111")), 3);   // ECC 100 with two errors
    EXPECT_EQ(Ecc000140Decoder::DetectEccLevel(bits("0111111000000000000")), 1);
    EXPECT_EQ(Ecc000140Decoder::DetectEccLevel(bits("1000000000000000000")), 0);
    EXPECT_EQ(Ecc000140Decoder::FindFormatId(bits("11111")), 4);
    EXPECT_EQ(Ecc000140Decoder::FindFormatId(bits("00101")), 6);
    // "abc" in 8-bit: bytes 60 00 86 46 C6 give 0x8EC6.
    EXPECT_EQ(Ecc000140Decoder::ComputeCrcBits(u"abc", 6), bits("1000111011000110"));
    // Base 11 with 7 characters: a group of 6 from bits 0-20, one from bits 21-24.
    BitList data(25, 0);
    data[21] = 1;  // value 1: the digit '0'
    EXPECT_EQ(Ecc000140Decoder::UnpackBaseN(1, 7, data), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1}));
    // An eighth character makes a last group of two, with 11 * 11 = 121 values. That needs at
    // least 7 bits, and only 4 follow the first 21.
    EXPECT_THROW(Ecc000140Decoder::UnpackBaseN(1, 8, data), IndexOutOfRangeException);
}

TEST(Ecc000140Convolution, ErrorFreeAndDamagedStreamsDecode) {
    // The fixed seed makes the streams repeatable. All levels and the noise below draw from this
    // one generator, so a change to the loop also changes the noise.
    std::mt19937 rng(5);
    // Level 1 is left out because it has no convolutional code.
    for (int level = 2; level <= 5; ++level) {
        auto code = Ecc000140Decoder::CreateCode(level);
        BitList input(static_cast<size_t>(code->InputBitsPerStep() * 60));
        for (auto& b : input) b = rng() & 1;
        // The last RegisterLength() - 1 steps are zeros that flush the register, so that the data
        // bits before them pass right through it. A code with 2 bits a step and a register of 4
        // would get 2 * 3 = 6 zeros.
        for (int i = 0; i < code->InputBitsPerStep() * (code->RegisterLength() - 1); ++i) input[input.size() - 1 - static_cast<size_t>(i)] = 0;
        BitList sent = code->Encode(input);
        SequentialConvolutionalDecoder clean(Ecc000140Decoder::CreateCode(level));
        EXPECT_EQ(clean.DecodeBits(sent, 50000), input) << level;
        // A few scattered errors are corrected.
        for (size_t p : {sent.size() / 8, sent.size() / 2, sent.size() * 3 / 4}) sent[p] ^= 1;
        // The stream was damaged in place, so the error-free decoding has to come before this one.
        SequentialConvolutionalDecoder damaged(Ecc000140Decoder::CreateCode(level));
        EXPECT_EQ(damaged.DecodeBits(sent, 50000), input) << level;
    }
    // Noise exhausts the search limit and gives none.
    BitList noise(400);
    for (auto& b : noise) b = rng() & 1;
    SequentialConvolutionalDecoder decoder(std::make_unique<Ecc100Code>());
    EXPECT_FALSE(decoder.DecodeBits(noise, 2000).has_value());
    // The count has passed the limit, which shows that the search ran out rather than stopping
    // early.
    EXPECT_GT(decoder.Encodings(), 2000);
    // Trimming to whole steps; pass-through copies.
    BitList odd(11, 1);
    decoder.TrimInput(odd);
    EXPECT_EQ(odd.size(), 10u);
    EXPECT_EQ(PassThroughErrorDecoder().DecodeBits({}, 0), BitList{});
}

// A text of the format that fills the capacity of the symbol.
std::u16string FillingText(int level, int size, int format) {
    // Formats count from 1, so entry 0 is only a filler; format 0 would take a remainder by zero
    // below. The last set has characters above 127, which only the 8-bit format accepts.
    static const std::u16string kSets[7] = {u"", u"0123456789 ", u"ABCXYZ ", u"AZ09.,-/ ", u"A0Z9 ", u"Data Matrix!", u"\u00e9t\u00e9\u00ff"};
    const int capacity = testing::Ecc000140DataCapacity(level, size);
    std::u16string text;
    for (size_t i = 0;; ++i) {
        std::u16string next = text + kSets[format][i % kSets[format].size()];
        const auto bits = testing::Ecc000140DataBits(next, format);
        // Returns the last text that fitted, which is empty when not even one character does. The
        // cast to int keeps the comparison right for a negative capacity, and 511 is the most the
        // 9-bit count can hold.
        if (!bits || static_cast<int>(bits->size()) > capacity || next.size() > 511) return text;
        text = next;
    }
}

TEST(Ecc000140Decoder, EveryLevelReadsBackAtEverySize) {
    for (int level = 1; level <= 5; ++level) {
        for (int size = testing::Ecc000140Levels::MinimumSize(level); size <= 49; size += 2) {
            // Each larger size takes the next of the six formats: at level 1, size 9 gives 1 + 5 %
            // 6 = 6 and size 11 gives 1 + 6 % 6 = 1. Size 9 has 49 - 7 - 30 = 12 data bits, room
            // for one 8-bit character.
            int format = 1 + (size / 2 + level) % 6;
            std::u16string text = FillingText(level, size, format);
            // One Base 11 digit takes 4 bits, so it may fit where a character of another format
            // does not. The assignment also changes the format used for encoding below.
            if (text.empty()) text = FillingText(level, size, format = 1);
            ASSERT_FALSE(text.empty()) << level << " " << size << " " << format;
            const auto grid = testing::EncodeEcc000140(text, level, size, format);
            ASSERT_TRUE(grid.has_value()) << level << " " << size;
            EXPECT_EQ(Ecc000140Decoder::Decode(*grid), text) << "level " << level << " size " << size << " format " << format;
        }
        // One size below the smallest carries nothing.
        EXPECT_LT(testing::Ecc000140DataCapacity(level, testing::Ecc000140Levels::MinimumSize(level) - 2), 4) << level;
    }
}

TEST(Ecc000140Decoder, DamageIsCorrectedOrRefusedNeverMisread) {
    const std::u16string text = u"ECC 140 SYMBOL";
    auto grid = *testing::EncodeEcc000140(text, 5, 25, 3);
    // Flips six modules from column 3, row 5 to column 18, row 15, all inside the border, so the
    // finder pattern stays whole.
    for (int i = 0; i < 6; ++i) grid.Set(3 + 3 * i, 5 + 2 * i, !grid.Get(3 + 3 * i, 5 + 2 * i));
    EXPECT_EQ(Ecc000140Decoder::Decode(grid), text);

    // ECC 000 has no error correction: one wrong data module fails the CRC.
    auto plain = *testing::EncodeEcc000140(u"12345", 1, 13, 1);
    // Asserted first, since the refusal below means something only if the undamaged symbol reads.
    ASSERT_EQ(Ecc000140Decoder::Decode(plain), std::u16string(u"12345"));
    const auto& table = Ecc000140PlacementTables::TableForSize(11);
    // Bit 37 follows the 7 header bits and 30 prefix bits. The table is indexed by row and then
    // column, while the grid takes the column first and is offset by 1 for the border.
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c)
            if (table[r][c] == 7 + 30) plain.Set(c + 1, r + 1, !plain.Get(c + 1, r + 1));  // first data bit
    EXPECT_FALSE(Ecc000140Decoder::Decode(plain).has_value());

    // An empty text whose prefix CRC matches is a text.
    EXPECT_EQ(Ecc000140Decoder::Decode(*testing::EncodeEcc000140(u"", 1, 9, 2)), std::u16string());
    // Not an ECC 000-140 grid at all.
    EXPECT_FALSE(Ecc000140Decoder::Decode(BitGrid(15, 15)).has_value());
    // An even size cannot be such a symbol; the 15 x 15 grid above has a possible size but no dark
    // module.
    EXPECT_FALSE(Ecc000140Decoder::Decode(BitGrid(10, 10)).has_value());
}

}  // namespace
}  // namespace zelkar::recognition
