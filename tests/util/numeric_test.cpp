/*
 * Checks number conversions and arithmetic whose plain C++ forms would be undefined or lose range.
 * Each helper has one defined outcome at the limits: it clamps, wraps or throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "util/numeric.hpp"

using namespace zelkar;

TEST(Numeric, SaturatingConversionClampsAndMapsNaNToZero) {
    EXPECT_EQ(ToInt32Saturating(std::nan("")), 0);
    EXPECT_EQ(ToInt32Saturating(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ToInt32Saturating(-1e300), std::numeric_limits<int32_t>::min());
    // The conversion cuts toward zero; rounding down would give -3.
    EXPECT_EQ(ToInt32Saturating(-2.9), -2);
    EXPECT_EQ(ToInt64Saturating(std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::max());
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
    EXPECT_EQ(RoundToInt32(2.5), 2);
    EXPECT_EQ(RoundToInt32(3.5), 4);
}

TEST(Numeric, WrappingArithmeticWraps) {
    EXPECT_EQ(WrappingAdd(std::numeric_limits<int32_t>::max(), 1), std::numeric_limits<int32_t>::min());
    // The product is 2 to the power 32, whose low 32 bits are all zero.
    EXPECT_EQ(WrappingMul(65536, 65536), 0);
    EXPECT_EQ(WrappingNeg(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
}

TEST(Numeric, CheckedOperationsFailInsteadOfUndefinedBehaviour) {
    std::vector<int> v{1, 2, 3};
    EXPECT_EQ(CheckedAt(v, 2), 3);
    EXPECT_THROW(CheckedAt(v, 3), IndexOutOfRangeException);
    EXPECT_THROW(CheckedAt(v, -1), IndexOutOfRangeException);
    EXPECT_THROW(CheckedDiv(1, 0), ArgumentException);
    // The true quotient 2147483648 does not fit and wraps back to the minimum. Plain division
    // would be undefined here.
    EXPECT_EQ(CheckedDiv(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(CheckedMod(std::numeric_limits<int32_t>::min(), -1), 0);
    EXPECT_THROW(CheckedShl(1, 32), ArgumentOutOfRangeException);
    EXPECT_EQ(CheckedShl(-1, 31), std::numeric_limits<int32_t>::min());
    // The masked shift uses the low five bits of the count: 33 becomes 1, so the result is 2.
    // CheckedShl refuses such counts.
    EXPECT_EQ(ShlMasked(1, 33), 2);
    // The product 4900000000 exceeds even an unsigned 32-bit range.
    EXPECT_THROW(CheckedSize(70000, 70000), ArgumentOutOfRangeException);
    EXPECT_EQ(CheckedSize(1000, 1000), 1000000u);
}
