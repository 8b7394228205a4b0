// Bit vectors and grids, bit packing and the two bit readers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "recognition/core/bit_packing.hpp"
#include "recognition/core/bit_vector.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using Bytes = std::vector<uint8_t>;
using Ints = std::vector<int32_t>;

// Checks bits held in 32-bit words, their row and run views, the conversion between bit lists and
// integers, and two sequential readers. Expected values are either worked by hand or rebuilt by a
// plain bit-by-bit loop over random data with a fixed seed, so a failing case repeats on the next
// run. The pieces also check one another: ToBits feeds PackToInts in a round trip, and BytesToBits
// supplies the reference for ByteBitReader. Packing, unpacking and byte reading all put the most
// significant bit first.
TEST(BitVector, WordsAndAllSet) {
    const BitVector v(33, true);
    EXPECT_EQ(v.Length(), 33);
    ASSERT_EQ(v.Words().size(), 2u);
    EXPECT_EQ(v.Words()[0], 0xFFFFFFFFu);
    EXPECT_EQ(v.Words()[1], 0xFFFFFFFFu);  // bits past the length too
    EXPECT_TRUE(v.Get(32));
    EXPECT_EQ(BitVector(0).Words().size(), 0u);
    EXPECT_EQ(BitVector(64).Words().size(), 2u);
    EXPECT_THROW(BitVector(-1), ArgumentOutOfRangeException);
}

TEST(BitVector, GetSetChangeCountAndBounds) {
    BitVector v(40);
    EXPECT_EQ(v.ChangeCount(), 0);
    v.Set(0, true);
    v.Set(31, true);
    v.Set(32, true);
    v.Set(32, false);
    // Each of the four calls flips a bit; clearing bit 32 again adds to the count instead of
    // undoing the earlier change.
    EXPECT_EQ(v.ChangeCount(), 4);
    // Bit i sits at position i % 32 of word i / 32, counted from the low end, so bits 0 and 31
    // give 0x80000001.
    EXPECT_EQ(v.Words()[0], 0x80000001u);
    EXPECT_EQ(v.Words()[1], 0u);
    EXPECT_TRUE(v.Get(31));
    EXPECT_FALSE(v.Get(32));
    for (int32_t i : {-1, 40, 1 << 30}) {
        EXPECT_THROW(v.Get(i), ArgumentOutOfRangeException);
        EXPECT_THROW(v.Set(i, true), ArgumentOutOfRangeException);
    }
    EXPECT_EQ(v.ChangeCount(), 4);  // a failed Set changes nothing
}

TEST(BitVector, RunLengths) {
    BitVector v(4);
    v.Set(0, true);
    v.Set(1, true);
    v.Set(3, true);
    EXPECT_EQ(v.RunLengths(), (Ints{2, 1, 1}));
    EXPECT_TRUE(BitVector(0).RunLengths().empty());
    // Seventy bits take three words whose 26 spare bits are ones as well, so the run must stop at
    // the length and not reach 96.
    EXPECT_EQ(BitVector(70, true).RunLengths(), (Ints{70}));
    // Against a count over random bits crossing word boundaries.
    std::mt19937 rng(1);
    for (int trial = 0; trial < 50; ++trial) {
        const int32_t n = 1 + static_cast<int32_t>(rng() % 130);
        BitVector r(n);
        std::vector<bool> bits(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            bits[static_cast<size_t>(i)] = rng() % 3 == 0;
            r.Set(i, bits[static_cast<size_t>(i)]);
        }
        Ints expected;
        for (int32_t i = 0; i < n; ++i) {
            // A run opens at the first bit or at a change. Testing i == 0 first keeps i - 1 from
            // wrapping and gives back() an element to work on.
            if (i == 0 || bits[static_cast<size_t>(i)] != bits[static_cast<size_t>(i) - 1]) expected.push_back(0);
            ++expected.back();
        }
        ASSERT_EQ(r.RunLengths(), expected);
    }
}

TEST(BitGrid, RowsRunsAndByteRows) {
    BitGrid g = BitGrid::BitGridSquare(3);
    EXPECT_EQ(g.VectorCount(), 3);
    EXPECT_EQ(g.BitsPerVector(), 3);
    g.Set(0, 0, true);
    g.Set(2, 1, true);
    g.Set(1, 2, true);
    // Set takes the column, then the row: Set(2, 1) marks the third element of the second row.
    EXPECT_EQ(g.ToByteRows(), (std::vector<Bytes>{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}));
    EXPECT_EQ(g.RowRunLengths(), (std::vector<Ints>{{1, 2}, {2, 1}, {1, 1, 1}}));
    const BitGrid wide(5, 2);
    EXPECT_EQ(wide.VectorCount(), 2);
    EXPECT_EQ(wide.BitsPerVector(), 5);
    EXPECT_FALSE(wide.Get(4, 1));
    EXPECT_THROW(wide.ToByteRows(), IndexOutOfRangeException);
    EXPECT_THROW(wide.Get(5, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(wide.Get(0, 2), ArgumentOutOfRangeException);
    EXPECT_THROW(BitGrid(2, -1), ArgumentOutOfRangeException);
    EXPECT_THROW(BitGrid(-2, 1), ArgumentOutOfRangeException);
}

TEST(BitPacking, PackToIntsAndBytes) {
    // The group 1, 0, 1 gives 5; the leftover 1, 1 is filled with a zero on the right, 110, and
    // gives 6.
    EXPECT_EQ(BitPacking::PackToInts(Bytes{1, 0, 1, 1, 1}, 3), (Ints{5, 6}));
    EXPECT_EQ(BitPacking::PackToInts(Bytes{}, 3), Ints{});
    EXPECT_EQ(BitPacking::PackToInts(Bytes{2, 1}, 2), (Ints{5}));  // values taken as given
    EXPECT_EQ(BitPacking::PackToBytes(Bytes{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9), (Bytes{255}));  // 511 mod 256
    EXPECT_EQ(BitPacking::PackToInts(Bytes(31, 1), 31), (Ints{0x7FFFFFFF}));
    // A lone element in a group of 31 moves up 30 places, so just the two low bits of 255 stay
    // within 32 bits: 0xC0000000.
    EXPECT_EQ(BitPacking::PackToInts(Bytes{255}, 31)[0], static_cast<int32_t>(255u << 30));  // wraps
    for (int32_t n : {0, 32, -1}) {
        EXPECT_THROW(BitPacking::PackToInts(Bytes{1}, n), ArgumentOutOfRangeException);
        EXPECT_THROW(BitPacking::PackToBytes(Bytes{1}, n), ArgumentOutOfRangeException);
    }
    // Round trip through ToBits for every width.
    std::mt19937 rng(2);
    for (int32_t n = 1; n <= 31; ++n) {
        Ints values;
        Bytes bits;
        for (int i = 0; i < 5; ++i) {
            // The mask keeps the value within n bits; higher bits would be dropped by ToBits and
            // break the comparison. With n at most 31 the shift is defined and the value is never
            // negative.
            values.push_back(static_cast<int32_t>(rng() & ((1u << n) - 1)));
            const Bytes b = BitPacking::ToBits(values.back(), n);
            bits.insert(bits.end(), b.begin(), b.end());
        }
        ASSERT_EQ(BitPacking::PackToInts(bits, n), values) << n;
    }
}

TEST(BitPacking, ToBits) {
    EXPECT_EQ(BitPacking::ToBits(6, 4), (Bytes{0, 1, 1, 0}));
    EXPECT_EQ(BitPacking::ToBits(-1, 3), (Bytes{1, 1, 1}));
    EXPECT_EQ(BitPacking::ToBits(0, 0), Bytes{});
    // Shift counts wrap at 32: element 0 of 33 bits is bit 0.
    const Bytes b = BitPacking::ToBits(1, 33);
    EXPECT_EQ(b[0], 1);
    // Element i is shifted by 32 - i, so the last one reads bit 0 with no wrap, while element 1 is
    // shifted by 31 and finds a zero.
    EXPECT_EQ(b[32], 1);
    EXPECT_EQ(b[1], 0);
    EXPECT_THROW(BitPacking::ToBits(1, -1), ArgumentOutOfRangeException);
}

TEST(BitStreamReader, ReadPeekAndAppend) {
    BitStreamReader r(Bytes{1, 0, 3, 1, 0});
    EXPECT_EQ(r.ReadBits(2, true), (Bytes{1, 0}));
    EXPECT_EQ(r.Position(), 0);
    EXPECT_EQ(r.ReadBits(2), (Bytes{1, 0}));
    // The elements left are 3, 1, 0, and 3 & 1 gives 1. Asking for five when three remain is no
    // error.
    EXPECT_EQ(r.ReadBits(5), (Bytes{1, 1, 0}));  // masked, the shorter remainder
    EXPECT_EQ(r.Position(), 5);
    EXPECT_TRUE(r.ReadBits(5).empty());
    EXPECT_TRUE(r.ReadBits(0).empty());
    EXPECT_THROW(r.ReadBits(-1), ArgumentOutOfRangeException);
    r.AppendBits(Bytes{2, 1, 1}, 2);
    EXPECT_EQ(r.Count(), 7);
    EXPECT_EQ(r.Bits()[5], 2);  // appended as given
    // The count is clamped to the list: 10 takes its single element and -3 takes none, so 7 grows
    // to 8.
    r.AppendBits(Bytes{1}, 10);
    r.AppendBits(Bytes{1}, -3);
    EXPECT_EQ(r.Count(), 8);
    EXPECT_EQ(r.ReadBits(8), (Bytes{0, 1, 1}));
    EXPECT_EQ(BitStreamReader::BytesToBits(Bytes{0xA5, 0x01}),
              (Bytes{1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(ByteBitReader, NibblesAndAvailability) {
    ByteBitReader a(Bytes{0xA5});
    EXPECT_EQ(a.ReadBits(4), 0xAu);
    EXPECT_EQ(a.BitPosition(), 4);
    EXPECT_EQ(a.ReadBits(4), 0x5u);
    EXPECT_EQ(a.BytePosition(), 1);
    EXPECT_EQ(a.BitPosition(), 0);
    EXPECT_THROW(a.ReadBits(1), IndexOutOfRangeException);

    ByteBitReader b(Bytes{0xA5, 0x00, 0x00});
    EXPECT_EQ(b.BitsAvailable(), 8);
    b.ReadBits(8);
    EXPECT_EQ(b.BitsAvailable(), 0);
    b.ReadBits(3);
    EXPECT_EQ(b.BitsAvailable(), -3);
    EXPECT_EQ(ByteBitReader(Bytes{}).BitsAvailable(), 8);
    EXPECT_EQ(ByteBitReader(Bytes{0, 0}).BitsAvailable(), 8);
    EXPECT_THROW(ByteBitReader(Bytes{}).ReadBits(1), IndexOutOfRangeException);
    for (int32_t n : {0, 33, -1}) EXPECT_THROW(b.ReadBits(n), ArgumentOutOfRangeException);
}

TEST(ByteBitReader, EveryAlignmentAndWidth) {
    std::mt19937 rng(9);
    Bytes bytes(64);
    for (auto& v : bytes) v = static_cast<uint8_t>(rng());
    const Bytes bits = BitStreamReader::BytesToBits(bytes);
    // Rebuilds a read one bit at a time; 32 steps exactly fill the uint32_t.
    const auto expected = [&](size_t start, int32_t n) {
        uint32_t v = 0;
        for (int32_t i = 0; i < n; ++i) v = v << 1 | bits[start + static_cast<size_t>(i)];
        return v;
    };
    // The longest case uses 7 + 4 * 32 = 135 of the 512 bits, so the end of the data plays no part
    // here.
    for (int32_t align = 0; align < 8; ++align) {
        for (int32_t n = 1; n <= 32; ++n) {
            ByteBitReader r(bytes);
            size_t at = 0;
            if (align > 0) {
                ASSERT_EQ(r.ReadBits(align), expected(0, align));
                at = static_cast<size_t>(align);
            }
            // Several reads in a row, each starting where the last ended.
            for (int rep = 0; rep < 4; ++rep) {
                ASSERT_EQ(r.ReadBits(n), expected(at, n)) << "align " << align << " n " << n;
                at += static_cast<size_t>(n);
                ASSERT_EQ(r.BytePosition() * 8 + r.BitPosition(), static_cast<int32_t>(at));
            }
        }
    }
    // A read that runs past the end fails, even from the middle of a byte.
    ByteBitReader r(Bytes{0xFF, 0xFF});
    // Five of the 16 bits are gone, which leaves 11, one fewer than the next read wants.
    r.ReadBits(5);
    EXPECT_THROW(r.ReadBits(12), IndexOutOfRangeException);
}

}  // namespace
}  // namespace zelkar::recognition
