// The Point_ and PointF_ exports through their C signatures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "interop/value_types/geometry_exports_support.hpp"

using namespace zelkar;
using namespace geometry_exports_test;

namespace {
// With kMin this marks the ends of the int32 range, where the tests expect integer sums to wrap
// around and float conversions to stop.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// NaN compares unequal even to itself, so a coordinate holding it is checked through an export's
// answer and not by comparing the value read back.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(PointExports, CreateReadAndTheZeroHandle) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle p = h(Point_CreateXY(3, 4, &error));
    EXPECT_EQ(Point_get_X(p, &error), 3);
    EXPECT_EQ(Point_get_Y(p, &error), 4);
    EXPECT_EQ(Point_get_IsEmpty(p, &error), 0);

    const ZelkarHandle created = h(Point_Create(&error));
    const ZelkarHandle empty = h(Point_Empty(&error));
    EXPECT_NE(created, 0);
    // Two calls give two distinct handles although both points are (0, 0). The next line shows
    // that op_Equality compares the points and not the handle numbers.
    EXPECT_NE(created, empty);
    EXPECT_EQ(Point_op_Equality(created, empty, &error), 1);
    EXPECT_EQ(Point_get_IsEmpty(empty, &error), 1);

    // 0, and a released handle, read as the zero point.
    EXPECT_EQ(Point_get_X(0, &error), 0);
    EXPECT_EQ(Point_get_IsEmpty(0, &error), 1);
    // The point holds 7 when it is freed, so the 0 read from it below cannot be a leftover
    // coordinate.
    const ZelkarHandle released = Point_CreateXY(7, 7, &error);
    Zelkar_FreeHandle(released);
    EXPECT_EQ(Point_get_X(released, &error), 0);
    EXPECT_EQ(Point_op_Equality(0, empty, &error), 1);

    // 1.5 and -2.25 have exact binary forms, so the floats can be compared without a tolerance.
    const ZelkarHandle f = h(PointF_CreateXY(1.5f, -2.25f, &error));
    EXPECT_EQ(PointF_get_X(f, &error), 1.5f);
    EXPECT_EQ(PointF_get_Y(f, &error), -2.25f);
    // Emptiness follows float comparison: -0.0f equals 0, so the point is empty, while NaN equals
    // nothing and makes the next point non-empty.
    EXPECT_EQ(PointF_get_IsEmpty(h(PointF_CreateXY(-0.0f, 0, &error)), &error), 1);
    EXPECT_EQ(PointF_get_IsEmpty(h(PointF_CreateXY(kNaN, 0, &error)), &error), 0);
    EXPECT_EQ(PointF_op_Equality(h(PointF_Create(&error)), h(PointF_Empty(&error)), &error), 1);
    // The slot is still null after the reads through 0 and through the released handle, so neither
    // counts as a failure.
    EXPECT_EQ(error, nullptr);
}

// The setters do not assign. They add their argument to the stored coordinate and return the sum
// under another handle, so a caller that keeps using the old handle sees no change.
TEST(PointExports, SettersAddToTheCoordinateUnderANewHandle) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle p = h(Point_CreateXY(3, 4, &error));
    // X becomes 3 + 10 = 13, not 10, and Y stays 4.
    const ZelkarHandle moved = h(Point_set_X(p, 10, &error));
    EXPECT_NE(moved, p);
    EXPECT_EQ(Read<Point>(moved), (Point{13, 4}));
    EXPECT_EQ(Read<Point>(p), (Point{3, 4}));
    // kMax + 1 wraps to kMin without an error. An export that clamped the sum would leave Y at
    // kMax.
    EXPECT_EQ(Read<Point>(h(Point_set_Y(h(Point_CreateXY(0, kMax, &error)), 1, &error))), (Point{0, kMin}));
    // Handle 0 works as the point (0, 0), so adding -5 to Y gives a real point at (0, -5).
    EXPECT_EQ(Read<Point>(h(Point_set_Y(0, -5, &error))), (Point{0, -5}));

    const ZelkarHandle f = h(PointF_CreateXY(1.5f, 2, &error));
    EXPECT_EQ(Read<PointF>(h(PointF_set_X(f, -0.5f, &error))), (PointF{1, 2}));
    // The sum starts from f again and not from the result above: X is still 1.5, and Y is 2 + 0.25
    // = 2.25.
    EXPECT_EQ(Read<PointF>(h(PointF_set_Y(f, 0.25f, &error))), (PointF{1.5f, 2.25f}));
    EXPECT_EQ(Read<PointF>(f), (PointF{1.5f, 2}));
    EXPECT_EQ(error, nullptr);
}

TEST(PointExports, ArithmeticWithSizes) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle edge = h(Point_CreateXY(kMax, 0, &error));
    const ZelkarHandle one = h(Size_CreateWH(1, 0, &error));
    // The operator and the named form must agree, here on the wrapped sum kMax + 1 = kMin.
    EXPECT_EQ(Read<Point>(h(Point_op_Addition(edge, one, &error))), (Point{kMin, 0}));
    EXPECT_EQ(Read<Point>(h(Point_Add(edge, one, &error))), (Point{kMin, 0}));
    const ZelkarHandle p = h(Point_CreateXY(5, 5, &error));
    const ZelkarHandle s = h(Size_CreateWH(2, -3, &error));
    // Width goes with X and height with Y: 5 - 2 = 3, and 5 - (-3) = 8.
    EXPECT_EQ(Read<Point>(h(Point_op_Subtraction(p, s, &error))), (Point{3, 8}));
    EXPECT_EQ(Read<Point>(h(Point_Subtract(p, s, &error))), (Point{3, 8}));
    // A 0 in the size position reads as a zero size, so the sum equals p and no cast error is
    // raised.
    EXPECT_EQ(Read<Point>(h(Point_Add(p, 0, &error))), (Point{5, 5}));

    // A PointF takes an integer Size (widened first) or, in the PS forms, a SizeF.
    const ZelkarHandle f = h(PointF_CreateXY(0.5f, 0.5f, &error));
    const ZelkarHandle whole = h(Size_CreateWH(1, 2, &error));
    const ZelkarHandle fraction = h(SizeF_CreateWH(0.25f, -1, &error));
    // The widened size gives 0.5 + 1 = 1.5 and 0.5 + 2 = 2.5.
    EXPECT_EQ(Read<PointF>(h(PointF_op_Addition(f, whole, &error))), (PointF{1.5f, 2.5f}));
    EXPECT_EQ(Read<PointF>(h(PointF_Add(f, whole, &error))), (PointF{1.5f, 2.5f}));
    EXPECT_EQ(Read<PointF>(h(PointF_op_Subtraction(f, whole, &error))), (PointF{-0.5f, -1.5f}));
    EXPECT_EQ(Read<PointF>(h(PointF_Subtract(f, whole, &error))), (PointF{-0.5f, -1.5f}));
    // The fractional part of the SizeF must survive: 0.5 + 0.25 = 0.75, and 0.5 - 1 = -0.5.
    EXPECT_EQ(Read<PointF>(h(PointF_op_AdditionPS(f, fraction, &error))), (PointF{0.75f, -0.5f}));
    EXPECT_EQ(Read<PointF>(h(PointF_AddPS(f, fraction, &error))), (PointF{0.75f, -0.5f}));
    EXPECT_EQ(Read<PointF>(h(PointF_op_SubtractionPS(f, fraction, &error))), (PointF{0.25f, 1.5f}));
    EXPECT_EQ(Read<PointF>(h(PointF_SubtractPS(f, fraction, &error))), (PointF{0.25f, 1.5f}));
    EXPECT_EQ(error, nullptr);

    // Each form insists on its own size kind.
    EXPECT_EQ(PointF_op_Addition(f, fraction, &error), 0);
    // The last argument is the kind the handle really held, not the kind the export wanted. The
    // slot was null just before, so this text comes from the call above.
    EXPECT_TRUE(CastFailure(error, "PointF_op_Addition", "SizeF"));
    EXPECT_EQ(PointF_AddPS(f, whole, &error), 0);
    EXPECT_TRUE(CastFailure(error, "PointF_AddPS", "Size"));
    EXPECT_EQ(Point_Add(p, fraction, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_Add", "SizeF"));
}

TEST(PointExports, ConversionsBetweenForms) {
    Handles h;
    char* error = nullptr;
    // 16777217 is 2^24 + 1, the first positive integer a float cannot hold. Widening rounds it to
    // 16777216, while the conversion to Size below stays in integers and keeps it exact.
    const ZelkarHandle p = h(Point_CreateXY(16777217, -3, &error));
    const ZelkarHandle widened = h(Point_op_Implicit(p, &error));
    EXPECT_EQ(PointF_get_X(widened, &error), 16777216.0f);
    EXPECT_EQ(PointF_get_Y(widened, &error), -3.0f);
    const ZelkarHandle asSize = h(Point_op_Explicit(p, &error));
    EXPECT_EQ(Size_get_Width(asSize, &error), 16777217);
    EXPECT_EQ(Size_get_Height(asSize, &error), -3);

    // One input point with the result expected from each of the three narrowing exports.
    struct Case {
        float x, y;
        Point truncated, ceiling, rounded;
    };
    // The rows separate the rules. -2.7 truncates and ceils to -2 but rounds to -3. Halves round
    // to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN becomes 0, and 3e9, above the
    // int32 range, stops at kMax.
    const Case cases[] = {
        {2.7f, -2.7f, {2, -2}, {3, -2}, {3, -3}},
        {2.5f, -2.5f, {2, -2}, {3, -2}, {2, -2}},
        {3.5f, -0.5f, {3, 0}, {4, 0}, {4, 0}},
        {kNaN, 3e9f, {0, kMax}, {0, kMax}, {0, kMax}},
    };
    for (const Case& c : cases) {
        // Adds the input pair to a failure message, since the assertions below are shared by all
        // rows.
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        const ZelkarHandle f = h(PointF_CreateXY(c.x, c.y, &error));
        EXPECT_EQ(Read<Point>(h(Point_Truncate(f, &error))), c.truncated);
        EXPECT_EQ(Read<Point>(h(Point_Ceiling(f, &error))), c.ceiling);
        EXPECT_EQ(Read<Point>(h(Point_Round(f, &error))), c.rounded);
    }
    // NaN and out-of-range coordinates are converted without reporting an error.
    EXPECT_EQ(error, nullptr);
    // The narrowing exports take a PointF only.
    EXPECT_EQ(Point_Round(p, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_Round", "Point"));
    EXPECT_EQ(Point_op_Implicit(widened, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_op_Implicit", "PointF"));
}

TEST(PointExports, EqualityHashAndText) {
    Handles h;
    // Lives until the end of the test and so spans the ToString calls, whose expected text has a
    // dot in 1.5.
    InvariantCulture invariant;
    char* error = nullptr;
    const ZelkarHandle p = h(Point_CreateXY(1, 2, &error));
    const ZelkarHandle same = h(Point_CreateXY(1, 2, &error));
    const ZelkarHandle other = h(Point_CreateXY(2, 1, &error));
    const ZelkarHandle f = h(PointF_CreateXY(1, 2, &error));
    const ZelkarHandle size = h(Size_CreateWH(1, 2, &error));
    EXPECT_EQ(Point_op_Equality(p, same, &error), 1);
    EXPECT_EQ(Point_op_Inequality(p, other, &error), 1);
    EXPECT_EQ(Point_Equals(p, same, &error), 1);
    // Equal points must have equal hashes. Nothing is asserted about the hash of a different
    // point, as collisions are allowed.
    EXPECT_EQ(Point_GetHashCode(p, &error), Point_GetHashCode(same, &error));
    // Equals takes any handle: another kind, 0 or an unknown handle is simply unequal.
    EXPECT_EQ(Point_Equals(p, f, &error), 0);
    EXPECT_EQ(Point_Equals(p, size, &error), 0);
    EXPECT_EQ(Point_Equals(p, 0, &error), 0);
    // The two positions treat 0 differently: on the left it is read as the zero point, on the
    // right it stands for no point at all. The operators take 0 as a zero point, so op_Equality(0,
    // empty) is 1.
    EXPECT_EQ(Point_Equals(0, 0, &error), 0);
    EXPECT_EQ(Point_Equals(p, 0x7FFFFFFFFFFFLL, &error), 0);
    EXPECT_EQ(PointF_Equals(f, p, &error), 0);
    EXPECT_EQ(error, nullptr);
    // The operators want the same kind on both sides.
    EXPECT_EQ(Point_op_Equality(p, f, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_op_Equality", "PointF"));

    const ZelkarHandle nan = h(PointF_CreateXY(kNaN, 0, &error));
    // The same handle is on both sides, so a shortcut that compared handles first would wrongly
    // answer 1.
    EXPECT_EQ(PointF_op_Equality(nan, nan, &error), 0);
    EXPECT_EQ(PointF_op_Inequality(nan, nan, &error), 1);
    EXPECT_EQ(PointF_Equals(nan, nan, &error), 0);
    const ZelkarHandle zero = h(PointF_CreateXY(0, 0, &error));
    const ZelkarHandle negativeZero = h(PointF_CreateXY(-0.0f, 0, &error));
    EXPECT_EQ(PointF_op_Equality(zero, negativeZero, &error), 1);
    EXPECT_EQ(PointF_Equals(zero, negativeZero, &error), 1);
    // The two zeros differ in their sign bit but compare equal, so a hash taken from the raw bits
    // would break the rule that equal values hash alike.
    EXPECT_EQ(PointF_GetHashCode(zero, &error), PointF_GetHashCode(negativeZero, &error));

    EXPECT_EQ(Take(Point_ToString(h(Point_CreateXY(1, -2, &error)), &error)), "{X=1,Y=-2}");
    // PointF puts a space after the comma and Point does not, so the two formats cannot share one
    // pattern.
    EXPECT_EQ(Take(PointF_ToString(h(PointF_CreateXY(1.5f, -2, &error)), &error)), "{X=1.5, Y=-2}");
    EXPECT_EQ(Take(PointF_ToString(0, &error)), "{X=0, Y=0}");
    EXPECT_EQ(error, nullptr);
}

TEST(PointExports, WrongKindsFailWithTheZeroOfEachResult) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle size = h(Size_CreateWH(1, 2, &error));
    const ZelkarHandle f = h(PointF_CreateXY(1, 2, &error));
    EXPECT_EQ(Point_set_X(size, 1, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_set_X", "Size"));
    EXPECT_EQ(Point_get_X(f, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_get_X", "PointF"));
    EXPECT_EQ(PointF_get_Y(size, &error), 0.0f);
    EXPECT_TRUE(CastFailure(error, "PointF_get_Y", "Size"));
    // A 0 here looks just like the answer for a non-empty point, so a caller has to look at the
    // error slot to tell them apart.
    EXPECT_EQ(PointF_get_IsEmpty(size, &error), 0);
    EXPECT_TRUE(CastFailure(error, "PointF_get_IsEmpty", "Size"));
    EXPECT_EQ(Point_ToString(f, &error), nullptr);
    EXPECT_TRUE(CastFailure(error, "Point_ToString", "PointF"));
    EXPECT_EQ(Point_GetHashCode(f, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_GetHashCode", "PointF"));
    // The left handle must still be a Point. With a Point on the left, the same 0 on the right is
    // a quiet "unequal".
    EXPECT_EQ(Point_Equals(f, 0, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_Equals", "PointF"));

    // A success leaves an earlier error text in place; a null slot is accepted.
    EXPECT_EQ(Point_get_X(f, &error), 0);
    char* earlier = error;
    EXPECT_EQ(Point_get_X(h(Point_CreateXY(9, 0, &error)), &error), 9);
    // Compares the pointers, so the slot must hold the very same string and not an equal copy.
    EXPECT_EQ(error, earlier);
    EXPECT_TRUE(CastFailure(error, "Point_get_X", "PointF"));
    // Without a slot the failure shows only as the 0 result.
    EXPECT_EQ(Point_get_X(f, nullptr), 0);
}

TEST(PointExports, HandlesAreReadInTheirOrder) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle size = h(Size_CreateWH(1, 2, &error));
    const ZelkarHandle f = h(PointF_CreateXY(1, 2, &error));
    const ZelkarHandle sizeF = h(SizeF_CreateWH(1, 2, &error));
    // Left to right: the point before the size.
    EXPECT_EQ(Point_op_Addition(f, sizeF, &error), 0);
    // Both handles are of the wrong kind, so the kind named in the error reveals which was read
    // first: PointF, the left one.
    EXPECT_TRUE(CastFailure(error, "Point_op_Addition", "PointF"));
    EXPECT_EQ(Point_op_Inequality(size, f, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Point_op_Inequality", "Size"));
    // OffsetP reads the offset first.
    Point_OffsetP(f, size, &error);
    // Again both are wrong, and the error names the Size in the second position.
    EXPECT_TRUE(CastFailure(error, "Point_OffsetP", "Size"));
}

TEST(PointExports, OffsetsLeaveThePointAsItWas) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle p = h(Point_CreateXY(3, 4, &error));
    const ZelkarHandle by = h(Point_CreateXY(10, 10, &error));
    Point_Offset(p, 5, 6, &error);
    Point_OffsetP(p, by, &error);
    Point_OffsetP(p, 0, &error);
    EXPECT_EQ(error, nullptr);
    // Offsets applied in place would have given 3 + 5 + 10 = 18 and 4 + 6 + 10 = 20.
    EXPECT_EQ(Read<Point>(p), (Point{3, 4}));
    // Though the call has no result to return, its handle is still checked for kind.
    Point_Offset(h(PointF_Create(&error)), 1, 1, &error);
    EXPECT_TRUE(CastFailure(error, "Point_Offset", "PointF"));
}
