// INDEX and DICT decoding and encoding.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "fonts/cff_dict.hpp"
#include "fonts/cff_index.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

// Checks the binary INDEX and DICT codecs by encoding to bytes, decoding again and comparing with
// hand-written byte sequences. Small helpers run one writer or reader over an in-memory buffer.
// The INDEX tests come first and cover offset widths, entry access and damaged input; the DICT
// tests then cover integer and real operands, parsing, writing order and editing. In a DICT the
// operands precede their operator, and a two-byte operator 12 x is kept under the key 1200 + x, so
// 12 7 becomes 1207.
std::vector<uint8_t> WriteIndex(const CffIndex& index) {
    MemoryStream stream;
    BigEndianWriter writer(stream);
    index.WriteTo(writer);
    return stream.ToArray();
}

CffIndex ReadIndex(const std::vector<uint8_t>& bytes) {
    CffStreamReader reader(bytes);
    return CffIndex::Read(reader);
}

// Gives the bare operand without an operator. Callers append an operator byte before parsing,
// since operands with no operator after them are dropped.
std::vector<uint8_t> IntBytes(int32_t v) {
    MemoryStream stream;
    BigEndianWriter writer(stream);
    CffDictCodec::WriteInteger(writer, v);
    return stream.ToArray();
}

// The result includes the 0x1e lead byte and the terminating nibble; an infinity or NaN throws
// instead.
std::vector<uint8_t> RealBytes(double v) {
    MemoryStream stream;
    BigEndianWriter writer(stream);
    CffDictCodec::WriteReal(writer, v);
    return stream.ToArray();
}

// With no entries just the two-byte count is written: the offset size and the offsets are left
// out, so the decoded offsets stay empty rather than holding a single 1.
TEST(CffIndexTest, EmptyIndexIsTwoZeroBytes) {
    const CffIndex empty = CffIndex::FromItems({});
    EXPECT_EQ(WriteIndex(empty), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(empty.EncodedSize(), 2);
    const CffIndex read = ReadIndex({0, 0});
    EXPECT_EQ(read.count, 0);
    EXPECT_TRUE(read.offsets.empty());
}

// Stored offsets start at 1, so the last one is the data length plus 1. Length 254 gives 255,
// which fits in one byte, while 255 gives 256 and needs two. The same step occurs at 65535 and
// 16777215.
TEST(CffIndexTest, OffsetSizeIsTheSmallestThatFits) {
    EXPECT_EQ(CffIndex::OffsetSizeFor(254), 1);
    EXPECT_EQ(CffIndex::OffsetSizeFor(255), 2);
    EXPECT_EQ(CffIndex::OffsetSizeFor(65534), 2);
    EXPECT_EQ(CffIndex::OffsetSizeFor(65535), 3);
    EXPECT_EQ(CffIndex::OffsetSizeFor(16777214), 3);
    EXPECT_EQ(CffIndex::OffsetSizeFor(16777215), 4);
    for (const size_t len : {size_t{254}, size_t{255}}) {
        const CffIndex index = CffIndex::FromItems({std::vector<uint8_t>(len, 7)});
        const auto bytes = WriteIndex(index);
        // The offset size is the third byte, right after the two-byte count.
        EXPECT_EQ(bytes[2], len == 254 ? 1 : 2);
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), index.EncodedSize());
    }
}

TEST(CffIndexTest, RoundTripAndShrinksOversizedOffsets) {
    // Three entries ("ab", "", "cde") stored with four-byte offsets.
    const std::vector<uint8_t> bytes = {0, 3, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 6, 'a', 'b', 'c', 'd', 'e'};
    const CffIndex index = ReadIndex(bytes);
    ASSERT_EQ(index.count, 3);
    EXPECT_EQ(index.GetItem(0), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_TRUE(index.GetItem(1).empty());
    EXPECT_EQ(index.GetItem(2), (std::vector<uint8_t>{'c', 'd', 'e'}));
    const auto written = WriteIndex(index);
    // The offsets 1, 3, 3, 6 are unchanged but now take one byte each, which shrinks the index
    // from 24 bytes to 12. The repeated 3 is the empty entry.
    EXPECT_EQ(written, (std::vector<uint8_t>{0, 3, 1, 1, 3, 3, 6, 'a', 'b', 'c', 'd', 'e'}));
    const CffIndex again = ReadIndex(written);
    EXPECT_EQ(again.offsets, index.offsets);
    EXPECT_EQ(again.data, index.data);
}

// Damaged offsets do not stop an index from being read; the failure comes when an affected entry
// is fetched, and other entries stay usable.
TEST(CffIndexTest, EntryAccessFailures) {
    const CffIndex index = CffIndex::FromItems({{1, 2}, {3}});
    EXPECT_THROW(index.GetItem(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(index.GetItem(3), ArgumentOutOfRangeException);
    // Two entries have three offsets, 1, 3 and 4. Index 2 still names an offset but has no end
    // offset after it, hence a different exception from index 3, which lies past the offsets
    // altogether.
    EXPECT_THROW(index.GetItem(2), IndexOutOfRangeException);
    // Offsets past the data (data cut short by the end of the program) and offsets out of order.
    const CffIndex shortData = ReadIndex({0, 1, 1, 1, 9, 'x', 'y'});
    // The offsets 1 and 9 promise eight bytes, but two are present, so reading keeps those two.
    EXPECT_EQ(shortData.data.size(), 2u);
    EXPECT_THROW(shortData.GetItem(0), IndexOutOfRangeException);
    // Offsets 1, 3, 2, 3: entry 0 spans 1 to 3 and entry 2 spans 2 to 3, but entry 1 would run
    // from 3 back to 2.
    const CffIndex backwards = ReadIndex({0, 3, 1, 1, 3, 2, 3, 'x', 'y'});
    EXPECT_EQ(backwards.GetItem(0).size(), 2u);
    EXPECT_THROW(backwards.GetItem(1), IndexOutOfRangeException);
    EXPECT_EQ(backwards.GetItem(2).size(), 1u);
    // Offset 0 would point one byte before the data, because offset 1 is its first byte.
    const CffIndex zeroStart = ReadIndex({0, 1, 1, 0, 2, 'x'});
    EXPECT_THROW(zeroStart.GetItem(0), IndexOutOfRangeException);
}

TEST(CffIndexTest, MalformedHeadersFail) {
    // An offset size has to be 1 to 4, so both 0 and 5 are rejected.
    EXPECT_THROW(ReadIndex({0, 1, 0, 1, 1}), InvalidOperationException);
    EXPECT_THROW(ReadIndex({0, 1, 5, 1, 1}), InvalidOperationException);
    EXPECT_THROW(ReadIndex({0}), EndOfDataException);
    EXPECT_THROW(ReadIndex({0, 1}), EndOfDataException);
    // 65535 entries of four-byte offsets in a few bytes: refused before allocating.
    EXPECT_THROW(ReadIndex({0xff, 0xff, 4, 0, 0, 0, 1}), EndOfDataException);
    // A huge last offset reads only what is there.
    const CffIndex huge = ReadIndex({0, 1, 4, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff, 'a'});
    // The last offset 0xffffffff claims 4294967294 bytes, yet the data holds just the one that was
    // left.
    EXPECT_EQ(huge.data.size(), 1u);
    EXPECT_THROW(huge.GetItem(0), IndexOutOfRangeException);
}

// The first byte selects the form. One byte holds value + 139, so 0xef (239) is 100. The two-byte
// forms extend this: 0xfa 0xff is (250 - 247) * 256 + 255 + 108 = 1131, and 0xfe 0xff is its
// negative. 0x1c and 0x1d introduce big-endian 16-bit and 32-bit signed values.
TEST(CffDictTest, IntegerOperandForms) {
    const struct {
        std::vector<uint8_t> bytes;
        int32_t value;
    } cases[] = {
        {{0x8b}, 0}, {{0xef}, 100}, {{0xf7, 0x00}, 108}, {{0xfe, 0xff}, -1131},
        {{0x1c, 0x80, 0x00}, -32768}, {{0x1d, 0x00, 0x01, 0x00, 0x00}, 65536}, {{0x20}, -107}, {{0xfa, 0xff}, 1131},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        bytes.push_back(0);  // operator 0
        const CffDict dict = CffDict::Parse(bytes);
        ASSERT_EQ(dict.Count(), 1u);
        EXPECT_EQ(dict.FirstInt(0), c.value);
    }
}

// The cases sit on both sides of each size change: one byte up to 107 in magnitude, two up to
// 1131, three for the rest of the 16-bit range and five beyond it.
TEST(CffDictTest, ShortestIntegerWriting) {
    const std::pair<int32_t, size_t> cases[] = {{107, 1},  {108, 2},  {1131, 2},  {1132, 3},  {-107, 1},
                                                {-108, 2}, {-1131, 2}, {-1132, 3}, {32767, 3}, {32768, 5},
                                                {-32768, 3}, {-32769, 5}, {INT32_MIN, 5}, {INT32_MAX, 5}};
    for (const auto& [v, size] : cases) {
        const auto bytes = IntBytes(v);
        EXPECT_EQ(bytes.size(), size) << v;
        std::vector<uint8_t> dictBytes = bytes;
        dictBytes.push_back(1);
        EXPECT_EQ(CffDict::Parse(dictBytes).FirstInt(1), v);
    }
    // Every value in the compact ranges round-trips.
    for (int32_t v = -1200; v <= 1200; ++v) {
        auto bytes = IntBytes(v);
        bytes.push_back(1);
        ASSERT_EQ(CffDict::Parse(bytes).FirstInt(1), v);
    }
}

TEST(CffDictTest, RealTextFormatting) {
    // Plain decimals are used from 0.0001 up to 1e16, and exponents with at least two digits
    // outside that. The digits are the shortest that read back to the same double, and negative
    // zero keeps its sign.
    const std::pair<double, const char*> cases[] = {
        {0.001, "0.001"},   {0.00001, "1E-05"},   {0.0001, "0.0001"},   {1000000.0, "1000000"},
        {1e16, "10000000000000000"}, {1e17, "1E+17"}, {-2.25, "-2.25"}, {1.5e20, "1.5E+20"},
        {0.0, "0"},         {-0.0, "-0"},         {0.1, "0.1"},         {123.456, "123.456"},
        {0.039625, "0.039625"}, {1.0 / 3.0, "0.3333333333333333"}, {5e-324, "5E-324"}, {1.7976931348623157e308, "1.7976931348623157E+308"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(CffDictCodec::FormatReal(value), text) << value;
}

TEST(CffDictTest, RealBytesAndNibbles) {
    // Each nibble is one character of the text: 0xe is the minus, 0xa the point and 0xf the end,
    // so "-2.25" becomes e 2 a 2 5 f.
    EXPECT_EQ(RealBytes(-2.25), (std::vector<uint8_t>{0x1e, 0xe2, 0xa2, 0x5f}));
    EXPECT_EQ(RealBytes(0.001), (std::vector<uint8_t>{0x1e, 0x0a, 0x00, 0x1f}));
    // "E-" takes the single nibble 0xc. The end nibble leaves the count odd here, so a second 0xf
    // fills the last byte.
    EXPECT_EQ(RealBytes(1e-5), (std::vector<uint8_t>{0x1e, 0x1c, 0x05, 0xff}));
    // 0xb stands for "E"; the plus sign of "1.5E+20" has no nibble and is dropped.
    EXPECT_EQ(RealBytes(1.5e20), (std::vector<uint8_t>{0x1e, 0x1a, 0x5b, 0x20, 0xff}));
    EXPECT_THROW(RealBytes(std::numeric_limits<double>::infinity()), ArgumentException);
    EXPECT_THROW(RealBytes(std::numeric_limits<double>::quiet_NaN()), ArgumentException);
}

TEST(CffDictTest, RealOperandReading) {
    auto parse = [](std::vector<uint8_t> bytes) {
        bytes.push_back(0);
        const CffDict dict = CffDict::Parse(bytes);
        const CffOperandList* ops = dict.Find(0);
        EXPECT_TRUE(ops && ops->size() == 1 && (*ops)[0].isReal);
        // The expectation above does not stop the lambda, so a missing operand must not be
        // dereferenced. NaN equals nothing, which makes the caller's comparison fail too.
        return ops && !ops->empty() ? (*ops)[0].real : std::nan("");
    };
    EXPECT_EQ(parse({0x1e, 0xa1, 0xff}), 0.1);
    // A number may start with the point: ".1" without a leading zero.
    EXPECT_EQ(parse({0x1e, 0xbf}), 0.0);                   // "E"
    EXPECT_EQ(parse({0x1e, 0x1a, 0xa1, 0xff}), 0.0);       // "1..1"
    EXPECT_EQ(parse({0x1e, 0xef}), 0.0);                   // "-"
    EXPECT_EQ(parse({0x1e, 0xe2, 0xa2, 0x5f}), -2.25);
    EXPECT_EQ(parse({0x1e, 0x1c, 0x05, 0xff}), 1e-5);
    EXPECT_EQ(parse({0x1e, 0x1f}), 1.0);                   // 0xf in the low half ends it
    EXPECT_EQ(parse({0x1e, 0x1b, 0x40, 0x0f}), std::numeric_limits<double>::infinity());   // 1E400
    EXPECT_EQ(parse({0x1e, 0xe1, 0xb4, 0x00, 0xff}), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse({0x1e, 0x1c, 0x40, 0x0f}), 0.0);       // 1E-400 underflows
    // Nibble 0xd has no meaning and throws, while text built from valid nibbles that is not a
    // number, like "1..1" above, reads as 0.
    EXPECT_THROW(CffDict::Parse(std::vector<uint8_t>{0x1e, 0x1d, 0xff, 0}), ArgumentException);
    // The data ends before any 0xf nibble closes the number.
    EXPECT_THROW(CffDict::Parse(std::vector<uint8_t>{0x1e, 0x12}), InvalidOperationException);
    // An infinity read back cannot be written.
    const CffDict inf = CffDict::Parse(std::vector<uint8_t>{0x1e, 0x1b, 0x40, 0x0f, 0x00});
    EXPECT_THROW(inf.ToBytes(), ArgumentException);
}

TEST(CffDictTest, RealRoundTripsExactly) {
    // The fixed seed keeps the random values the same on every run with a given standard library.
    std::mt19937_64 rng(12345);
    std::vector<double> values = {0.1, -0.5, 1e-300, 2.2250738585072014e-308, 4.9e-324, 1e308, 0.039625, 12345678.9, -1e-4, 1e-4};
    std::uniform_real_distribution<double> mant(-10, 10);
    std::uniform_int_distribution<int> ex(-320, 300);
    for (int i = 0; i < 2000; ++i) values.push_back(mant(rng) * std::pow(10.0, ex(rng)));
    // The mask clears the sign bit and the lowest exponent bit. The exponent field can then never
    // be all ones, so each pattern is a finite, non-negative double.
    for (int i = 0; i < 200; ++i) values.push_back(std::bit_cast<double>(rng() & 0x7fefffffffffffffULL));
    for (const double v : values) {
        if (!std::isfinite(v)) continue;
        CffDict dict;
        dict.Set(1207, {CffOperand::Real(v)});
        const CffDict back = CffDict::Parse(dict.ToBytes());
        const CffOperandList* ops = back.Find(1207);
        ASSERT_TRUE(ops && ops->size() == 1);
        ASSERT_TRUE((*ops)[0].isReal);
        // Comparing bits is stricter than ==, which would accept 0.0 in place of -0.0.
        ASSERT_EQ(std::bit_cast<uint64_t>((*ops)[0].real), std::bit_cast<uint64_t>(v)) << CffDictCodec::FormatReal(v);
    }
}

TEST(CffDictTest, ParseFailuresAndSkippedBytes) {
    // Operator 0 occurs twice, and a repeated key is an error rather than an overwrite.
    EXPECT_THROW(CffDict::Parse(std::vector<uint8_t>{0x8b, 0x00, 0x8b, 0x00}), InvalidOperationException);
    // 12 introduces a two-byte operator, whose second byte is absent here.
    EXPECT_THROW(CffDict::Parse(std::vector<uint8_t>{12}), InvalidOperationException);
    EXPECT_THROW(CffDict::Parse(std::vector<uint8_t>{0x1c, 0x01}), InvalidOperationException);
    EXPECT_THROW(CffDict::Parse(std::vector<uint8_t>{0x1d, 0, 0, 0}), InvalidOperationException);
    EXPECT_THROW(CffDict::Parse(std::vector<uint8_t>{0xf7}), InvalidOperationException);
    // Reserved bytes add nothing; operands after the last operator are dropped.
    const CffDict dict = CffDict::Parse(std::vector<uint8_t>{0x16, 0x8c, 0x1f, 0xff, 0x05, 0x8b, 12, 7, 0x8d});
    // 0x16, 0x1f and 0xff are skipped, so operator 5 gets the operand 1 from 0x8c. Then 0x8b gives
    // 0 to 1207, and the closing 0x8d has no operator.
    ASSERT_EQ(dict.Count(), 2u);
    EXPECT_EQ(*dict.Find(5), (CffOperandList{CffOperand::Int(1)}));
    EXPECT_EQ(*dict.Find(1207), (CffOperandList{CffOperand::Int(0)}));
    EXPECT_TRUE(CffDict::Parse(std::vector<uint8_t>{}).Entries().empty());
}

// Entries are written by rank, not in the order they were set; keys without a rank follow in the
// order they were stored. Operands of offset operators take the five-byte form whatever their
// value, so 1000 under key 17 is 0x1d 0 0 3 0xe8, while 391 under 1230 uses the two-byte form.
TEST(CffDictTest, WritingOrderAndOffsetForms) {
    CffDict dict;
    dict.Set(17, {CffOperand::Int(1000)});
    dict.Set(1230, {CffOperand::Int(391), CffOperand::Int(392), CffOperand::Int(0)});
    dict.Set(0, {CffOperand::Int(393)});
    dict.Set(1224, {CffOperand::Int(5)});    // no rank: after the ranked ones
    dict.Set(1215, {CffOperand::Int(6)});    // no rank, stored later
    dict.Set(1236, {CffOperand::Int(2)});
    dict.Set(1237, {CffOperand::Int(3)});
    const auto bytes = dict.ToBytes();
    const std::vector<uint8_t> expected = {
        0xf8, 0x1b, 0xf8, 0x1c, 0x8b, 12, 30,  // ROS
        0xf8, 0x1d, 0,                          // version
        0x1d, 0, 0, 3, 0xe8, 17,                // CharStrings
        0x1d, 0, 0, 0, 3, 12, 37,               // FDSelect before FDArray
        0x1d, 0, 0, 0, 2, 12, 36,
        0x90, 12, 24, 0x91, 12, 15,
    };
    EXPECT_EQ(bytes, expected);
    CffDict charset;
    charset.Set(15, {CffOperand::Int(0)});
    // Zero would fit in one byte (0x8b), but key 15 is an offset operator and so takes five.
    EXPECT_EQ(charset.ToBytes(), (std::vector<uint8_t>{0x1d, 0, 0, 0, 0, 0x0f}));
    // The length does not depend on offset values.
    CffDict a = dict;
    // Replacing 1000 by 5 leaves the size alone, so offsets can be filled in after the layout is
    // known without moving what follows.
    a.SetOperand(17, 0, CffOperand::Int(5));
    EXPECT_EQ(a.ToBytes().size(), bytes.size());
    EXPECT_EQ(CffDict::Parse(bytes).Entries().size(), dict.Count());
}

// Set accepts these keys and operands without complaint; the encoding rules are applied when
// ToBytes runs.
TEST(CffDictTest, WritingFailures) {
    CffDict badKey;
    // A lone 12 would be read back as the start of a two-byte operator.
    badKey.Set(12, {CffOperand::Int(1)});
    EXPECT_THROW(badKey.ToBytes(), InvalidOperationException);
    CffDict badKey2;
    // 1456 is 1200 + 256, and 256 does not fit in the second operator byte.
    badKey2.Set(1456, {});
    EXPECT_THROW(badKey2.ToBytes(), InvalidOperationException);
    CffDict realOffset;
    // Key 18 holds offsets, which are written as fixed-width integers, so a real operand has no
    // valid form there.
    realOffset.Set(18, {CffOperand::Int(10), CffOperand::Real(2.5)});
    EXPECT_THROW(realOffset.ToBytes(), InvalidOperationException);
    EXPECT_THROW(realOffset.IntAt(18, 1), InvalidCastException);
    EXPECT_THROW(realOffset.IntAt(18, 2), IndexOutOfRangeException);
    CffDict realFirst;
    realFirst.Set(17, {CffOperand::Real(1.0)});
    EXPECT_THROW(realFirst.FirstInt(17), InvalidCastException);
    // An absent key reads as 0, whereas a present operand of the wrong type throws.
    EXPECT_EQ(realFirst.FirstInt(16), 0);
}

TEST(CffDictTest, AccessHelpers) {
    CffDict dict = CffDict::Parse(std::vector<uint8_t>{0x8c, 0x8d, 18, 0x8e, 19});
    // Resetting replaces the operands with the given number of zeros. An existing key keeps its
    // position, and a missing one, like 16 below, is appended.
    dict.ResetOperands(18, 2);
    EXPECT_EQ(*dict.Find(18), (CffOperandList{CffOperand::Int(0), CffOperand::Int(0)}));
    EXPECT_EQ(dict.Entries()[0].first, 18);  // kept its place
    dict.ResetOperands(16, 1);
    EXPECT_EQ(dict.Entries().back().first, 16);
    EXPECT_TRUE(dict.Remove(19));
    EXPECT_FALSE(dict.Remove(19));
    EXPECT_EQ(dict.Count(), 2u);
    // Key 16 was given one operand, so index 1 is already past the end; SetOperand does not grow
    // the list.
    EXPECT_THROW(dict.SetOperand(16, 1, CffOperand::Int(1)), IndexOutOfRangeException);
}

// The rank is the sort position used when writing, and -1 marks a key without one. 1237 ranks just
// before 1236, which reverses their numeric order.
TEST(CffDictTest, RankTable) {
    EXPECT_EQ(CffDictCodec::Rank(1220), 0);
    EXPECT_EQ(CffDictCodec::Rank(1230), 1);
    EXPECT_EQ(CffDictCodec::Rank(1237), 30);
    EXPECT_EQ(CffDictCodec::Rank(1236), 31);
    EXPECT_EQ(CffDictCodec::Rank(19), 51);
    EXPECT_EQ(CffDictCodec::Rank(1215), -1);
    EXPECT_EQ(CffDictCodec::Rank(1239), -1);
    for (const int k : {15, 16, 17, 18, 19, 1236, 1237}) EXPECT_TRUE(CffDictCodec::IsOffsetOperator(k));
    // Having a rank does not make a key an offset operator: 1230 is ranked, but its operands use
    // the shortest form.
    EXPECT_FALSE(CffDictCodec::IsOffsetOperator(1230));
}

}  // namespace
}  // namespace zelkar::fonts
