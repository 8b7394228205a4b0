/*
 * Checks big-endian and byte-character reads, stream peeking, copying and padding, and the
 * conversion between numbers and text. The stream tests run on small in-memory streams and compare
 * the position as well as the data, since a helper may have to leave the position alone, restore
 * it or move it on. Steps within a test share a stream, so each depends on where the one before
 * left it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/binary_helpers.hpp"
#include "graphics/number_text.hpp"
#include "util/errors.hpp"

using namespace zelkar;
using namespace zelkar::graphics;

using Bytes = std::vector<uint8_t>;

TEST(BinaryReadHelpers, UInt24AndByteCharacters) {
    MemoryStream s(Bytes{1, 2, 3, 'I', 'H', 'D', 'R', 0xE9, 4, 5});
    BinaryReader r(s);
    // 1 * 65536 + 2 * 256 + 3 = 66051. The next read turns each byte into the character of the
    // same code, so 0xE9 becomes U+00E9; two bytes then remain, too few for another 24-bit value.
    EXPECT_EQ(BinaryReadHelpers::ReadUInt24BigEndian(r), 66051u);
    EXPECT_EQ(BinaryReadHelpers::ReadByteChars(r, 5), std::u16string(u"IHDR\u00E9"));
    EXPECT_THROW(BinaryReadHelpers::ReadUInt24BigEndian(r), IndexOutOfRangeException);
    EXPECT_EQ(s.Position(), 8);  // nothing consumed by the failed read
    MemoryStream t(Bytes{'a', 'b'});
    BinaryReader rt(t);
    EXPECT_THROW(BinaryReadHelpers::ReadByteChars(rt, 3), EndOfDataException);
    t.Close();
    EXPECT_THROW(BinaryReadHelpers::ReadByteChars(rt, 1), ObjectDisposedException);
    // The stream is already closed here, so this also fixes the order of checks: a negative count
    // is reported before the closed stream.
    EXPECT_THROW(BinaryReadHelpers::ReadByteChars(rt, -1), ArgumentOutOfRangeException);
}

TEST(StreamHelpers, PeekRemainingCopyAndToArray) {
    MemoryStream s(Bytes{9, 8, 7, 6});
    s.SetPosition(2);
    // Only two bytes remain; the peek fills the rest with zeros and puts the position back.
    EXPECT_EQ(StreamHelpers::PeekBytes(s, 4), (Bytes{7, 6, 0, 0}));
    EXPECT_EQ(s.Position(), 2);
    BinaryReader r(s);
    EXPECT_TRUE(StreamHelpers::HasRemaining(r, 2));
    EXPECT_FALSE(StreamHelpers::HasRemaining(r, 3));

    Bytes big(10000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13);
    MemoryStream source(big);
    source.SetPosition(5);
    MemoryStream target;
    StreamHelpers::CopyTo(&source, &target);
    // The copy starts at the source's current position, so the first five bytes are missing from
    // the target.
    EXPECT_EQ(target.ToArray(), Bytes(big.begin() + 5, big.end()));
    EXPECT_THROW(StreamHelpers::CopyTo(nullptr, &target), ArgumentNullException);
    EXPECT_THROW(StreamHelpers::CopyTo(&source, nullptr), ArgumentNullException);

    EXPECT_EQ(StreamHelpers::ToArray(&source), big);  // from byte 0, whatever the position
    EXPECT_EQ(source.Position(), static_cast<int64_t>(big.size()));
    EXPECT_THROW(StreamHelpers::ToArray(nullptr), ArgumentNullException);
}

TEST(StreamHelpers, PadToAlignment) {
    MemoryStream s(Bytes(10, 1));
    s.SetPosition(10);
    // Position 10 rounds up to 12, which lies past the end, so the stream grows by two bytes. The
    // second call finds it aligned and changes nothing.
    StreamHelpers::PadToAlignment(s, 4);
    EXPECT_EQ(s.Length(), 12);
    EXPECT_EQ(s.Position(), 12);
    StreamHelpers::PadToAlignment(s, 4);
    EXPECT_EQ(s.Length(), 12);
    EXPECT_EQ(s.Position(), 12);
    s.SetPosition(5);  // shorter target than the length: only the position moves
    StreamHelpers::PadToAlignment(s, 4);
    EXPECT_EQ(s.Position(), 8);
    EXPECT_EQ(s.Length(), 12);
    EXPECT_THROW(StreamHelpers::PadToAlignment(s, 0), ArgumentException);
}

TEST(NumberText, ParseDoubleInvariantFloatStyle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::u16string text;
        double value;
    };
    // NaN marks text that must be refused, such as digit grouping, hexadecimal or an exponent
    // without digits. Outer white space is allowed, and a value out of range becomes infinity or
    // zero instead of an error.
    const Case cases[] = {
        {u" -1.5e3 ", -1500}, {u"1,000", nan},  {u"+.5", 0.5},     {u"5.", 5},        {u".", nan},
        {u"1e", nan},         {u"1e+2", 100},   {u"\t42\n", 42},   {u"", nan},        {u"  ", nan},
        {u"0x10", nan},       {u"1 2", nan},    {u"--1", nan},     {u"1e400", inf},   {u"-1e400", -inf},
        {u"1e-400", 0},       {u"Infinity", inf}, {u"-infinity", -inf}, {u"NaN", nan}, {u"\u0661", nan},
        {u"0.000123E+04", 1.23}, {u"00012", 12},
    };
    for (const Case& c : cases) {
        const double got = NumberText::ParseDouble(c.text);
        // NaN compares unequal even to itself, so it needs its own check.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(got)) << "got " << got;
        } else {
            EXPECT_DOUBLE_EQ(got, c.value);
        }
    }
    EXPECT_TRUE(std::isnan(NumberText::ParseDouble(nullptr)));
    const std::u16string tiny = u"1e-310";
    EXPECT_GT(NumberText::ParseDouble(tiny), 0);  // subnormal, not zero
    EXPECT_NEAR(NumberText::ParseDouble(tiny), 1e-310, 1e-320);
    EXPECT_EQ(NumberText::ParseDoubleOrZero(nullptr), 0);
    const std::u16string bad = u"x";
    EXPECT_EQ(NumberText::ParseDoubleOrZero(&bad), 0);
    EXPECT_EQ(NumberText::FormatInt32(-5), u"-5");
    // The smallest value has no positive counterpart in 32 bits, so formatting cannot simply
    // negate it.
    EXPECT_EQ(NumberText::FormatInt32(std::numeric_limits<int32_t>::min()), u"-2147483648");
}
