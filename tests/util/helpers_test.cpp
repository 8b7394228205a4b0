/*
 * Checks the edge values of the small static helpers for sizes and angles, array search, argument
 * checks, byte order and platform. The cases are independent and share no state. Most compare a
 * result at a boundary or name the exception type that callers can expect.
 */
#include <gtest/gtest.h>

#include "util/errors.hpp"
#include "util/helpers.hpp"

using namespace zelkar;

// Small requests go up to the next listed size, so 4 gives 7 and skips the prime 5. Beyond the
// list the result may be a prime next to the request, as with 7199371. The two values just below
// the int maximum come back unchanged.
TEST(MathUtil, NextPrimeSize) {
    struct Case { int32_t n, expected; } cases[] = {
        {0, 3}, {3, 3}, {4, 7}, {8, 11}, {7199369, 7199369}, {7199370, 7199371}, {2147483645, 2147483645}, {2147483646, 2147483646},
    };
    for (auto c : cases) EXPECT_EQ(MathUtil::NextPrimeSize(c.n), c.expected) << c.n;
    EXPECT_THROW(MathUtil::NextPrimeSize(-1), ArgumentOutOfRangeException);
}

TEST(MathUtil, TestPrimeNormalizeAngleCeilDiv) {
    EXPECT_TRUE(MathUtil::TestPrime(2));
    EXPECT_FALSE(MathUtil::TestPrime(4));
    EXPECT_FALSE(MathUtil::TestPrime(9));
    EXPECT_TRUE(MathUtil::TestPrime(2147483647));
    EXPECT_FALSE(MathUtil::TestPrime(1));
    // Exactly 360 is kept, while other whole turns such as 720 and -360 become 0. Adding two turns
    // to -450 gives 270.
    struct Angle { double in, out; } angles[] = {{-450, 270}, {360, 360}, {720, 0}, {-90, 270}, {-360, 0}, {45.5, 45.5}};
    for (auto a : angles) EXPECT_DOUBLE_EQ(MathUtil::NormalizeAngle(a.in), a.out) << a.in;
    EXPECT_EQ(MathUtil::CeilDiv(10, 3), 4);
    EXPECT_EQ(MathUtil::CeilDiv(9, 3), 3);
    EXPECT_EQ(MathUtil::CeilDiv(-7, 2), -2);
    EXPECT_THROW(MathUtil::CeilDiv(1, 0), ArgumentException);
}

TEST(ArraySearch, BinarySearches) {
    const std::vector<int32_t> ints = {1, 3, 7};
    // A missing value returns the complement of the index where it would be inserted: 5 belongs at
    // index 2, and ~2 is -3. The result is negative even for index 0, which a plain minus sign
    // could not achieve.
    EXPECT_EQ(ArraySearch::BinarySearchInts(ints, 0, 3, 5), -3);
    EXPECT_EQ(ArraySearch::BinarySearchInts(ints, 0, 3, 7), 2);
    EXPECT_EQ(ArraySearch::BinarySearchInts(ints, 0, 3, 0), ~0);
    // An empty range finds nothing and reports its own start as the insertion point.
    EXPECT_EQ(ArraySearch::BinarySearchInts(ints, 1, 0, 0), ~1);
    EXPECT_THROW(ArraySearch::BinarySearchInts(ints, 2, 2, 0), ArgumentOutOfRangeException);
    const std::vector<uint8_t> bytes = {2, 4, 250};
    // Values above 127 check that bytes compare as unsigned; as a signed byte 250 would be -6 and
    // sort before 2.
    EXPECT_EQ(ArraySearch::BinarySearchBytes(bytes, 0, 3, 250), 2);
    EXPECT_EQ(ArraySearch::BinarySearchBytes(bytes, 0, 3, 255), ~3);
    std::vector<uint8_t> a = {1, 2}, b = {1, 2}, c = {1};
    EXPECT_TRUE(ArraySearch::BytesEqual(&a, &a));
    EXPECT_TRUE(ArraySearch::BytesEqual(&a, &b));
    EXPECT_FALSE(ArraySearch::BytesEqual(&a, &c));
    // Null equals only null and is not an error.
    EXPECT_FALSE(ArraySearch::BytesEqual(&a, nullptr));
    EXPECT_TRUE(ArraySearch::BytesEqual(nullptr, nullptr));
}

TEST(ArgumentChecks, RangeMessageNamesBounds) {
    try {
        ArgumentChecks::CheckRange(5, 0, 3, "index");
        // FAIL returns from the test without throwing, so the handler below cannot swallow it.
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("0"), std::string::npos);
        EXPECT_NE(m.find("3"), std::string::npos);
        EXPECT_NE(m.find("index"), std::string::npos);
    }
    // The upper bound is inclusive.
    EXPECT_NO_THROW(ArgumentChecks::CheckRange(3, 0, 3, "index"));
    EXPECT_THROW(ArgumentChecks::CheckNonNegative(-1, "n"), ArgumentOutOfRangeException);
}

TEST(ByteOrder, SwapsAndBits) {
    EXPECT_EQ(ByteOrder::Swap16(0x1234), 0x3412);
    EXPECT_EQ(ByteOrder::Swap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(ByteOrder::Swap64(0x0102030405060708ull), 0x0807060504030201ull);
    // Index 0 is the lowest bit: 0x05 is binary 101, which sets indexes 0 and 2.
    const auto bits = ByteOrder::ByteToBits(0x05);
    EXPECT_TRUE(bits[0]);
    EXPECT_FALSE(bits[1]);
    EXPECT_TRUE(bits[2]);
    EXPECT_FALSE(bits[7]);
}

TEST(PlatformInfo, LinuxIsOne) {
    EXPECT_EQ(PlatformInfo::GetPlatform(), 1);
    EXPECT_TRUE(PlatformInfo::IsNonWindows());
}
