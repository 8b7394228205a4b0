// The Aztec grid: window checks, mode message and its correction, the data
// layer layout (15 x 15, reference lines), codewords, correction limits and
// bit stuffing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "recognition/aztec/aztec_test_support.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using aztec_test::DecodeWindow;
using aztec_test::ZintWindow;

// Modules hold 0 or 1, so the exclusive or turns one into the other, and a second call on the same
// module undoes the first.
void Flip(ModuleWindow& w, int32_t col, int32_t row) { w.At(col, row) ^= 1; }

TEST(AztecSymbolGrid, RefusesWindowsOfTheWrongShape) {
    const Quadrilateral none{};
    // The smallest symbol is 15 modules wide and the largest 151, so 13 and 153 fall outside; 14
    // and 16 are even and have no centre module. TryCreate answers with no value where the
    // constructor throws.
    for (int32_t n : {13, 14, 16, 153}) {
        EXPECT_FALSE(AztecSymbolGrid::TryCreate(ModuleWindow(n, n), false, none)) << n;
        EXPECT_THROW(AztecSymbolGrid(ModuleWindow(n, n), false, none), ArgumentException) << n;
    }
    EXPECT_FALSE(AztecSymbolGrid::TryCreate(ModuleWindow(15, 17), false, none));
}

TEST(AztecSymbolGrid, CompactFifteenByFifteenLayout) {
    const ModuleWindow w = ZintWindow("A", "--vers=1");
    const auto grid = AztecSymbolGrid::TryCreate(w, false, Quadrilateral{});
    ASSERT_TRUE(grid);
    // Four sides of seven bits make the compact mode message, which is seven 4-bit words.
    EXPECT_EQ(AztecSymbolGrid::ModeMessageBits(grid->Window(), false).size(), 28u);
    EXPECT_EQ(grid->Layers(), 1);
    EXPECT_EQ(grid->TotalCodewords(), 17);
    EXPECT_EQ(AztecReader::CodewordSize(grid->Layers()), 6);
    // A layer is two modules thick, and each position gives one outer and one inner module. The 52
    // positions hold 104 bits: 17 codewords of 6 bits use 102 of them.
    const auto [outer, inner] = AztecReader::ReadLayerModules(*grid);
    EXPECT_EQ(outer.size(), 52u);  // 13 positions a side
    EXPECT_EQ(inner.size(), 52u);
    // 17 codewords of three positions; the last position is left over.
    EXPECT_EQ(AztecReader::FormCodewords(outer, inner, 6).size(), 17u);
    // Read as a full-range symbol the mode message names nothing.
    EXPECT_FALSE(AztecSymbolGrid::TryCreate(w, true, Quadrilateral{}));
}

TEST(AztecSymbolGrid, FullRangeReadAsCompactIsRefused) {
    const ModuleWindow w = ZintWindow("Reference lines at 37", "--vers=9");
    ASSERT_EQ(w.Width, 37);
    EXPECT_FALSE(AztecSymbolGrid::TryCreate(w, false, Quadrilateral{}));
    const auto grid = AztecSymbolGrid::TryCreate(w, true, Quadrilateral{});
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Layers(), 5);
    // The 480 positions counted in the next test hold 960 bits, which make 120 codewords of the 8
    // bits used for five layers.
    EXPECT_EQ(grid->TotalCodewords(), 120);
}

TEST(AztecSymbolGrid, ReferenceLinesCarryNoData) {
    // Every module on the lines c and c +- 16 outside the bull's eye and mode
    // message flipped: the data layers read the same.
    ModuleWindow w = ZintWindow("Reference lines at 37", "--vers=9");
    const auto before = AztecReader::ReadLayerModules(*AztecSymbolGrid::TryCreate(w, true, Quadrilateral{}));
    // The centre of a 37 module symbol is at 18, so the reference lines are at 2, 18 and 34.
    const int32_t c = 18;
    for (int32_t i = 0; i < 37; ++i)
        for (int32_t line : {c - 16, c, c + 16}) {
            // Distances up to 7 from the centre cover the bull's eye and the ring with the mode
            // message. Flipping those would stop TryCreate before any data layer is read.
            if (std::abs(i - c) <= 7) continue;
            Flip(w, line, i);
            Flip(w, i, line);
        }
    const auto grid = AztecSymbolGrid::TryCreate(w, true, Quadrilateral{});
    ASSERT_TRUE(grid);
    EXPECT_EQ(AztecReader::ReadLayerModules(*grid), before);
    EXPECT_EQ(DecodeWindow(w, true), u"Reference lines at 37");
    // Layers 1-5 have 16, 20, 24, 28 and 32 positions a side.
    EXPECT_EQ(before.first.size(), 4u * (16 + 20 + 24 + 28 + 32));
}

TEST(AztecSymbolGrid, ModeMessageIsCorrected) {
    ModuleWindow w = ZintWindow("Hello World", "--vers=2");
    // The symbol is 19 modules wide, so the centre is at 9 and the compact mode message runs along
    // the ring at distance 5.
    const int32_t c = 9;
    // Two wrong nibbles of seven: corrected.
    Flip(w, c - 3, c - 5);
    // The two flips are on different sides of the ring and so hit different words. Five of the
    // seven words are check words, which can correct two wrong ones.
    Flip(w, c + 5, c + 1);
    EXPECT_EQ(DecodeWindow(w, false), u"Hello World");
    // Three more: beyond the check words.
    Flip(w, c + 2, c + 5);
    Flip(w, c - 5, c + 2);
    // The flips add up on the same window, which now has five damaged modules.
    Flip(w, c - 5, c - 2);
    EXPECT_FALSE(AztecSymbolGrid::TryCreate(w, false, Quadrilateral{}));
}

TEST(AztecSymbolGrid, DataErrorsUpToHalfTheCheckWords) {
    // 19 x 19 compact: 40 codewords of 6 bits.
    const auto grid = AztecSymbolGrid::TryCreate(ZintWindow("Hello World", "--vers=2"), false, Quadrilateral{});
    ASSERT_TRUE(grid);
    const auto [outer, inner] = AztecReader::ReadLayerModules(*grid);
    const std::vector<int32_t> codewords = AztecReader::FormCodewords(outer, inner, 6);
    ASSERT_EQ(codewords.size(), 40u);
    // Everything after the data codewords is a check codeword, and k of them can correct k / 2
    // wrong codewords.
    const int32_t k = grid->TotalCodewords() - grid->DataCodewords();
    EXPECT_EQ(AztecReader::CorrectErrors(codewords, k, 2), codewords);
    std::vector<int32_t> damaged = codewords;
    // Steps of 3 modulo 40 visit positions 0, 3, 6 and so on without repeating, as 3 and 40 share
    // no factor. Each damaged codeword is therefore a separate error, and the number of errors is
    // exactly k / 2.
    for (int32_t i = 0; i < k / 2; ++i) damaged[static_cast<size_t>(i * 3 % 40)] ^= 0x15;
    EXPECT_EQ(AztecReader::CorrectErrors(damaged, k, 2), codewords);
    // Two more wrong codewords: beyond the check words.
    damaged[1] ^= 0x3F;
    damaged[2] ^= 0x01;
    EXPECT_FALSE(AztecReader::CorrectErrors(damaged, k, 2));
    // Check codewords beyond the block.
    EXPECT_FALSE(AztecReader::CorrectErrors(codewords, 41, 2));
    EXPECT_FALSE(AztecReader::CorrectErrors(codewords, -1, 2));
}

TEST(AztecSymbolGrid, StuffedBitsAreRemoved) {
    // A word whose bits before the last are all equal loses its last bit when that bit differs:
    // 111110 gives 11111 and 000001 gives 00000. Words of six equal bits are not stuffed and stay
    // whole.
    EXPECT_EQ(AztecReader::UnstuffedBits({0b111110, 0b000001, 0b101010, 0, 0b111111}, 6),
              "11111" "00000" "101010" "000000" "111111");
    EXPECT_EQ(AztecReader::UnstuffedBits({0x3FE, 0x001, 0x3FF}, 10), "111111111" "000000000" "1111111111");
    for (int32_t layers : {0, 33}) EXPECT_THROW(AztecReader::CodewordSize(layers), ArgumentOutOfRangeException);
    // The pairs are at the ends of the ranges: 6 bits up to layer 2, 8 up to 8, 10 up to 22 and 12
    // up to 32.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 6}, {2, 6}, {3, 8}, {8, 8}, {9, 10}, {22, 10}, {23, 12}, {32, 12}};
    for (auto [layers, bits] : sizes) EXPECT_EQ(AztecReader::CodewordSize(layers), bits) << layers;
}

TEST(AztecSymbolGrid, ReaderInitialisationSymbols) {
    for (const char* options : {"--vers=1 --init", "--vers=5 --init", "--vers=8 --init"}) {
        const ModuleWindow w = ZintWindow("$I", options);
        // Of the three options only the first draws a 15 module symbol, which is compact; the
        // others are full range.
        const bool full = w.Width != 15;
        const auto grid = AztecSymbolGrid::TryCreate(w, full, Quadrilateral{});
        ASSERT_TRUE(grid) << options;
        EXPECT_TRUE(grid->ReaderInitialisation()) << options;
        EXPECT_EQ(DecodeWindow(w, full), u"$I") << options;
    }
    // The same data without --init shows that the flag comes from the symbol's mode message and
    // not from its text.
    const auto plain = AztecSymbolGrid::TryCreate(ZintWindow("$I", "--vers=1"), false, Quadrilateral{});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->ReaderInitialisation());
}

TEST(AztecSymbolGrid, CapacityTable) {
    EXPECT_EQ(AztecCapacityTable::Lookup(1, 15), 17);
    // Width 19 exists in both kinds, so the layer count decides: one layer is full range with 21
    // codewords, two layers are compact with 40.
    EXPECT_EQ(AztecCapacityTable::Lookup(1, 19), 21);
    EXPECT_EQ(AztecCapacityTable::Lookup(2, 19), 40);
    EXPECT_EQ(AztecCapacityTable::Lookup(9, 53), 230);
    EXPECT_EQ(AztecCapacityTable::Lookup(32, 151), 1664);
    // A layer count and a width that do not belong together give -1, as does a count of zero.
    EXPECT_EQ(AztecCapacityTable::Lookup(5, 15), -1);
    EXPECT_EQ(AztecCapacityTable::Lookup(0, 15), -1);
    // Of one kind only.
    EXPECT_EQ(AztecCapacityTable::Codewords(true, 3, 23), -1);
    EXPECT_EQ(AztecCapacityTable::Codewords(false, 3, 23), 51);
    // Compact symbols end at four layers, so five is refused whatever the width.
    EXPECT_EQ(AztecCapacityTable::Codewords(false, 5, 31), -1);
}

}  // namespace
}  // namespace zelkar::recognition
