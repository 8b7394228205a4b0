// The Size_ and SizeF_ exports through their C signatures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "interop/value_types/geometry_exports_support.hpp"

using namespace zelkar;
using namespace geometry_exports_test;

namespace {
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(SizeExports, CreateAndRead) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle s = h(Size_CreateWH(3, -4, &error));
    EXPECT_EQ(Size_get_Width(s, &error), 3);
    EXPECT_EQ(Size_get_Height(s, &error), -4);
    const ZelkarHandle copy = h(Size_CreateS(s, &error));
    // The values are equal but the handles must differ, because the copy is registered as an
    // object of its own.
    EXPECT_NE(copy, s);
    EXPECT_EQ(Read<Size>(copy), (Size{3, -4}));
    EXPECT_EQ(Read<Size>(h(Size_CreateP(h(Point_CreateXY(5, 6, &error)), &error))), (Size{5, 6}));
    // The zero handle reads as a default size here, so copying it gives (0, 0) instead of a cast
    // failure.
    EXPECT_EQ(Read<Size>(h(Size_CreateS(0, &error))), (Size{}));
    const ZelkarHandle created = h(Size_Create(&error));
    const ZelkarHandle empty = h(Size_Empty(&error));
    // Both calls yield the value (0, 0), yet each one hands out its own handle.
    EXPECT_NE(created, empty);
    EXPECT_EQ(Size_get_IsEmpty(created, &error), 1);
    EXPECT_EQ(Size_get_IsEmpty(empty, &error), 1);
    EXPECT_EQ(Size_get_IsEmpty(s, &error), 0);
    EXPECT_EQ(Size_get_Width(0, &error), 0);

    const ZelkarHandle f = h(SizeF_CreateWH(1.5f, 2, &error));
    EXPECT_EQ(SizeF_get_Width(f, &error), 1.5f);
    EXPECT_EQ(SizeF_get_Height(f, &error), 2.0f);
    EXPECT_EQ(Read<SizeF>(h(SizeF_CreateS(f, &error))), (SizeF{1.5f, 2}));
    EXPECT_EQ(Read<SizeF>(h(SizeF_CreateP(h(PointF_CreateXY(0.5f, -1, &error)), &error))), (SizeF{0.5f, -1}));
    EXPECT_EQ(SizeF_get_IsEmpty(h(SizeF_Create(&error)), &error), 1);
    EXPECT_EQ(SizeF_get_IsEmpty(h(SizeF_Empty(&error)), &error), 1);
    // Negative zero compares equal to zero, so (0, -0.0) still counts as empty.
    EXPECT_EQ(SizeF_get_IsEmpty(h(SizeF_CreateWH(0, -0.0f, &error)), &error), 1);
    // NaN compares unequal to zero, so one NaN side is enough to make the size not empty.
    EXPECT_EQ(SizeF_get_IsEmpty(h(SizeF_CreateWH(kNaN, 0, &error)), &error), 0);
    // Checked before the deliberate failures below, because those fill the same slot.
    EXPECT_EQ(error, nullptr);

    // CreateP wants the point of its own form, CreateS the size of its own form.
    EXPECT_EQ(Size_CreateP(s, &error), 0);
    // The last argument is the type the handle really holds, not the type the export wanted.
    EXPECT_TRUE(CastFailure(error, "Size_CreateP", "Size"));
    EXPECT_EQ(SizeF_CreateP(h(Point_Create(&error)), &error), 0);
    EXPECT_TRUE(CastFailure(error, "SizeF_CreateP", "Point"));
    // A Size is not widened on the way in; going from Size to SizeF takes Size_op_Implicit.
    EXPECT_EQ(SizeF_CreateS(s, &error), 0);
    EXPECT_TRUE(CastFailure(error, "SizeF_CreateS", "Size"));
}

TEST(SizeExports, SettersStoreUnderANewHandle) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle s = h(Size_CreateWH(3, 4, &error));
    const ZelkarHandle wider = h(Size_set_Width(s, 10, &error));
    EXPECT_NE(wider, s);
    EXPECT_EQ(Read<Size>(wider), (Size{10, 4}));
    // The setter built a new value, so the handle it was given still reads its old width of 3.
    EXPECT_EQ(Size_get_Width(s, &error), 3);
    EXPECT_EQ(Read<Size>(h(Size_set_Height(s, kMin, &error))), (Size{3, kMin}));
    // The zero handle reads as (0, 0).
    EXPECT_EQ(Read<Size>(h(Size_set_Width(0, 5, &error))), (Size{5, 0}));

    const ZelkarHandle f = h(SizeF_CreateWH(1.5f, 2, &error));
    EXPECT_EQ(Read<SizeF>(h(SizeF_set_Height(f, -1, &error))), (SizeF{1.5f, -1}));
    EXPECT_EQ(Read<SizeF>(h(SizeF_set_Width(f, 0.25f, &error))), (SizeF{0.25f, 2}));
    // Two setters ran on f, and neither changed it.
    EXPECT_EQ(Read<SizeF>(f), (SizeF{1.5f, 2}));
    EXPECT_EQ(error, nullptr);

    EXPECT_EQ(Size_set_Width(f, 1, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Size_set_Width", "SizeF"));
}

TEST(SizeExports, ArithmeticWrapsAndFloatsAddAsFloats) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle zero = h(Size_CreateWH(0, 0, &error));
    const ZelkarHandle low = h(Size_CreateWH(kMin, 1, &error));
    // 0 - kMin is 2147483648, one more than an int32 can hold, so it wraps back to kMin. The
    // height is plain 0 - 1 = -1.
    EXPECT_EQ(Read<Size>(h(Size_op_Subtraction(zero, low, &error))), (Size{kMin, -1}));
    EXPECT_EQ(Read<Size>(h(Size_Subtract(zero, low, &error))), (Size{kMin, -1}));
    const ZelkarHandle high = h(Size_CreateWH(kMax, 2, &error));
    // kMax + kMin is exactly -1, so nothing wraps in this sum.
    EXPECT_EQ(Read<Size>(h(Size_op_Addition(high, low, &error))), (Size{-1, 3}));
    // kMax + kMax is 4294967294, which wraps modulo 2^32 to -2.
    EXPECT_EQ(Read<Size>(h(Size_Add(high, high, &error))), (Size{-2, 4}));

    const ZelkarHandle a = h(SizeF_CreateWH(1.5f, 2, &error));
    const ZelkarHandle b = h(SizeF_CreateWH(0.25f, -3, &error));
    // The operands and sums have exact binary forms (1.5 + 0.25 = 1.75, 2 - 3 = -1), so comparing
    // floats for equality holds.
    EXPECT_EQ(Read<SizeF>(h(SizeF_op_Addition(a, b, &error))), (SizeF{1.75f, -1}));
    EXPECT_EQ(Read<SizeF>(h(SizeF_Add(a, b, &error))), (SizeF{1.75f, -1}));
    EXPECT_EQ(Read<SizeF>(h(SizeF_op_Subtraction(a, b, &error))), (SizeF{1.25f, 5}));
    EXPECT_EQ(Read<SizeF>(h(SizeF_Subtract(a, b, &error))), (SizeF{1.25f, 5}));
    EXPECT_EQ(error, nullptr);

    EXPECT_EQ(Size_Add(high, a, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Size_Add", "SizeF"));
}

TEST(SizeExports, InequalityAndRoundTakeAnIgnoredSizeFirst) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle a = h(Size_CreateWH(1, 2, &error));
    const ZelkarHandle same = h(Size_CreateWH(1, 2, &error));
    const ZelkarHandle swapped = h(Size_CreateWH(2, 1, &error));
    EXPECT_EQ(Size_op_Inequality(0, a, same, &error), 0);
    // Width and height are compared in place: (1, 2) and (2, 1) differ although they hold the same
    // numbers.
    EXPECT_EQ(Size_op_Inequality(0, a, swapped, &error), 1);
    // Any size serves as the ignored argument.
    EXPECT_EQ(Size_op_Inequality(swapped, a, same, &error), 0);
    EXPECT_EQ(Size_op_Equality(a, same, &error), 1);
    EXPECT_EQ(Size_op_Equality(a, swapped, &error), 0);

    const ZelkarHandle halves = h(SizeF_CreateWH(2.5f, 3.5f, &error));
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves up would give
    // 3 for the first.
    EXPECT_EQ(Read<Size>(h(Size_Round(0, halves, &error))), (Size{2, 4}));
    EXPECT_EQ(Read<Size>(h(Size_Round(a, halves, &error))), (Size{2, 4}));
    EXPECT_EQ(error, nullptr);

    // The ignored argument is still looked up as a Size, after the others.
    EXPECT_EQ(Size_Round(halves, halves, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Size_Round", "SizeF"));
    // Both arguments have the wrong type here, so the type named in the message tells which one
    // was looked up first.
    EXPECT_EQ(Size_Round(halves, a, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Size_Round", "Size"));  // the second argument, read first
    const ZelkarHandle point = h(Point_Create(&error));
    // Both compared sizes are valid, so the failure can come only from the ignored argument.
    EXPECT_EQ(Size_op_Inequality(point, a, swapped, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Size_op_Inequality", "Point"));
    EXPECT_EQ(Size_op_Inequality(point, halves, a, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Size_op_Inequality", "SizeF"));  // left is read before the ignored one
}

TEST(SizeExports, NarrowingAndConversions) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle tenths = h(SizeF_CreateWH(0.1f, -0.1f, &error));
    // Rounding up takes 0.1 to 1 and -0.1 to 0, while truncation below takes both to 0.
    EXPECT_EQ(Read<Size>(h(Size_Ceiling(tenths, &error))), (Size{1, 0}));
    EXPECT_EQ(Read<Size>(h(Size_Truncate(tenths, &error))), (Size{0, 0}));
    const ZelkarHandle nines = h(SizeF_CreateWH(1.9f, -1.9f, &error));
    // The fraction is dropped towards zero, so -1.9 gives -1, where rounding down would give -2.
    EXPECT_EQ(Read<Size>(h(SizeF_ToSize(nines, &error))), (Size{1, -1}));
    EXPECT_EQ(Read<Size>(h(Size_Truncate(nines, &error))), (Size{1, -1}));
    const ZelkarHandle huge = h(SizeF_CreateWH(kNaN, -1e20f, &error));
    // Values without an int32 counterpart do not fail: NaN gives 0, and -1e20, far below the
    // range, gives kMin.
    EXPECT_EQ(Read<Size>(h(Size_Ceiling(huge, &error))), (Size{0, kMin}));
    EXPECT_EQ(Read<Size>(h(Size_Round(0, huge, &error))), (Size{0, kMin}));

    const ZelkarHandle s = h(Size_CreateWH(16777217, -7, &error));
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it becomes 16777216.
    // The conversion to Point below stays in integers and keeps it.
    EXPECT_EQ(Read<SizeF>(h(Size_op_Implicit(s, &error))), (SizeF{16777216.0f, -7}));
    EXPECT_EQ(Read<Point>(h(Size_op_Explicit(s, &error))), (Point{16777217, -7}));
    EXPECT_EQ(Read<PointF>(h(SizeF_op_Explicit(nines, &error))), (PointF{1.9f, -1.9f}));
    EXPECT_EQ(Read<PointF>(h(SizeF_ToPointF(nines, &error))), (PointF{1.9f, -1.9f}));
    EXPECT_EQ(error, nullptr);

    EXPECT_EQ(Size_Ceiling(s, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Size_Ceiling", "Size"));
    EXPECT_EQ(SizeF_ToSize(s, &error), 0);
    EXPECT_TRUE(CastFailure(error, "SizeF_ToSize", "Size"));
}

TEST(SizeExports, EqualsHashAndText) {
    Handles h;
    InvariantCulture invariant;
    char* error = nullptr;
    const ZelkarHandle s = h(Size_CreateWH(3, -4, &error));
    const ZelkarHandle same = h(Size_CreateWH(3, -4, &error));
    const ZelkarHandle point = h(Point_CreateXY(3, -4, &error));
    const ZelkarHandle f = h(SizeF_CreateWH(3, -4, &error));
    EXPECT_EQ(Size_Equals(s, same, &error), 1);
    // The numbers match but the type does not. For the second argument that means unequal, not a
    // cast failure.
    EXPECT_EQ(Size_Equals(s, point, &error), 0);
    EXPECT_EQ(Size_Equals(s, f, &error), 0);
    EXPECT_EQ(Size_Equals(s, 0, &error), 0);
    EXPECT_EQ(SizeF_Equals(f, h(SizeF_CreateWH(3, -4, &error)), &error), 1);
    EXPECT_EQ(SizeF_Equals(f, s, &error), 0);
    EXPECT_EQ(Size_GetHashCode(s, &error), Size_GetHashCode(same, &error));
    // -0.0 and 0 compare equal, so their sizes must hash alike or hashed lookups would miss one of
    // them.
    EXPECT_EQ(SizeF_GetHashCode(h(SizeF_CreateWH(-0.0f, 1, &error)), &error),
              SizeF_GetHashCode(h(SizeF_CreateWH(0, 1, &error)), &error));

    const ZelkarHandle nan = h(SizeF_CreateWH(kNaN, 1, &error));
    // The same handle stands on both sides, so the answer comes from the values and not from
    // identity: NaN is unequal to itself.
    EXPECT_EQ(SizeF_op_Equality(nan, nan, &error), 0);
    EXPECT_EQ(SizeF_op_Inequality(nan, nan, &error), 1);
    EXPECT_EQ(SizeF_op_Inequality(f, h(SizeF_CreateWH(3, -4, &error)), &error), 0);

    EXPECT_EQ(Take(Size_ToString(s, &error)), "{Width=3, Height=-4}");
    // Small floats switch to exponent form with a capital E and at least two exponent digits.
    EXPECT_EQ(Take(SizeF_ToString(h(SizeF_CreateWH(1.5f, -1e-7f, &error)), &error)),
              "{Width=1.5, Height=-1E-07}");
    EXPECT_EQ(error, nullptr);

    // A failed call returns the zero of its return type: null for text here, 0.0f for the float
    // getter below.
    EXPECT_EQ(Size_ToString(f, &error), nullptr);
    EXPECT_TRUE(CastFailure(error, "Size_ToString", "SizeF"));
    EXPECT_EQ(SizeF_get_Width(s, &error), 0.0f);
    EXPECT_TRUE(CastFailure(error, "SizeF_get_Width", "Size"));
    // The first argument must be a SizeF, unlike the second. The 0 returned looks like a plain
    // "not equal", and only the error text tells them apart.
    EXPECT_EQ(SizeF_Equals(point, f, &error), 0);
    EXPECT_TRUE(CastFailure(error, "SizeF_Equals", "Point"));
}
