// The Rectangle_ and RectangleF_ exports through their C signatures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "interop/value_types/geometry_exports_support.hpp"

using namespace zelkar;
using namespace geometry_exports_test;

namespace {
// With kMin, the limit used for edges that wrap around and for float fields too large for an
// int32.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// Used to show which way each float comparison falls when a field is not a number.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(RectangleExports, CreateFieldsAndEdges) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle r = h(Rectangle_CreateXYWH(1, 2, 3, 4, &error));
    EXPECT_EQ(Rectangle_get_X(r, &error), 1);
    EXPECT_EQ(Rectangle_get_Y(r, &error), 2);
    EXPECT_EQ(Rectangle_get_Width(r, &error), 3);
    EXPECT_EQ(Rectangle_get_Height(r, &error), 4);
    EXPECT_EQ(Rectangle_get_Left(r, &error), 1);
    EXPECT_EQ(Rectangle_get_Top(r, &error), 2);
    // Right and Bottom are derived from the stored fields: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(Rectangle_get_Right(r, &error), 4);
    EXPECT_EQ(Rectangle_get_Bottom(r, &error), 6);
    // The edge is computed in wrapping int32 arithmetic, so kMax + 1 comes out as kMin with no
    // error.
    EXPECT_EQ(Rectangle_get_Right(h(Rectangle_CreateXYWH(kMax, 0, 1, 1, &error)), &error), kMin);
    // FromLTRB takes edges and stores differences: width 30 - 10 = 20, height 60 - 20 = 40.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_FromLTRB(10, 20, 30, 60, &error))), (Rectangle{10, 20, 20, 40}));
    // Reversed edges are neither swapped nor clamped: 5 - 10 leaves a width and height of -5.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_FromLTRB(10, 10, 5, 5, &error))), (Rectangle{10, 10, -5, -5}));
    const ZelkarHandle location = h(Point_CreateXY(-1, -2, &error));
    const ZelkarHandle size = h(Size_CreateWH(7, 8, &error));
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_CreateLS(location, size, &error))), (Rectangle{-1, -2, 7, 8}));
    EXPECT_EQ(Read<Point>(h(Rectangle_get_Location(r, &error))), (Point{1, 2}));
    EXPECT_EQ(Read<Size>(h(Rectangle_get_Size(r, &error))), (Size{3, 4}));
    const ZelkarHandle created = h(Rectangle_Create(&error));
    const ZelkarHandle empty = h(Rectangle_Empty(&error));
    EXPECT_NE(created, empty);
    // Rectangle_op_Equality has an extra leading argument, so the rectangles compared are the
    // second and third. The RectangleF form takes just the two operands.
    EXPECT_EQ(Rectangle_op_Equality(0, created, empty, &error), 1);
    EXPECT_EQ(Rectangle_get_Width(0, &error), 0);

    const ZelkarHandle f = h(RectangleF_CreateXYWH(0.5f, 1, 2.25f, -3, &error));
    EXPECT_EQ(RectangleF_get_X(f, &error), 0.5f);
    EXPECT_EQ(RectangleF_get_Y(f, &error), 1.0f);
    EXPECT_EQ(RectangleF_get_Width(f, &error), 2.25f);
    EXPECT_EQ(RectangleF_get_Height(f, &error), -3.0f);
    EXPECT_EQ(RectangleF_get_Left(f, &error), 0.5f);
    EXPECT_EQ(RectangleF_get_Top(f, &error), 1.0f);
    EXPECT_EQ(RectangleF_get_Right(f, &error), 2.75f);
    // A negative height puts Bottom above Top: 1 + (-3) = -2.
    EXPECT_EQ(RectangleF_get_Bottom(f, &error), -2.0f);
    // Reversed edges stay negative in the float form too: 0.5 - 1 = -0.5, beside 5 - 2 = 3.
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_FromLTRB(1, 2, 0.5f, 5, &error))), (RectangleF{1, 2, -0.5f, 3}));
    const ZelkarHandle locationF = h(PointF_CreateXY(0.5f, 0.25f, &error));
    const ZelkarHandle sizeF = h(SizeF_CreateWH(2, 3, &error));
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_CreateLS(locationF, sizeF, &error))), (RectangleF{0.5f, 0.25f, 2, 3}));
    EXPECT_EQ(Read<PointF>(h(RectangleF_get_Location(f, &error))), (PointF{0.5f, 1}));
    EXPECT_EQ(Read<SizeF>(h(RectangleF_get_Size(f, &error))), (SizeF{2.25f, -3}));
    EXPECT_EQ(RectangleF_op_Equality(h(RectangleF_Create(&error)), h(RectangleF_Empty(&error)), &error), 1);
    EXPECT_EQ(error, nullptr);

    // Locations and sizes are of the rectangle's own form, read left to right.
    EXPECT_EQ(Rectangle_CreateLS(locationF, size, &error), 0);
    // The size is of the right kind here, so the location alone causes the failure.
    EXPECT_TRUE(CastFailure(error, "Rectangle_CreateLS", "PointF"));
    EXPECT_EQ(RectangleF_CreateLS(locationF, size, &error), 0);
    // Now the location fits and the integer Size is refused. It is not widened, unlike in
    // PointF_Add.
    EXPECT_TRUE(CastFailure(error, "RectangleF_CreateLS", "Size"));
    EXPECT_EQ(RectangleF_CreateLS(location, size, &error), 0);
    // Both handles are of the wrong kind, and the error names the location, which shows that it is
    // read before the size.
    EXPECT_TRUE(CastFailure(error, "RectangleF_CreateLS", "Point"));
}

// These setters replace the field, whereas Point_set_X and its siblings add to it. Setting X to 10
// on a rectangle at 1 gives 10, not 11.
TEST(RectangleExports, SettersStoreUnderANewHandle) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle r = h(Rectangle_CreateXYWH(1, 2, 3, 4, &error));
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_set_X(r, 10, &error))), (Rectangle{10, 2, 3, 4}));
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_set_Y(r, 10, &error))), (Rectangle{1, 10, 3, 4}));
    // A negative width is stored as given, without moving X or being raised to 0.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_set_Width(r, -10, &error))), (Rectangle{1, 2, -10, 4}));
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_set_Height(r, 10, &error))), (Rectangle{1, 2, 3, 10}));
    const ZelkarHandle resized = h(Rectangle_set_Size(r, h(Size_CreateWH(7, 8, &error)), &error));
    EXPECT_NE(resized, r);
    EXPECT_EQ(Read<Rectangle>(resized), (Rectangle{1, 2, 7, 8}));
    // r is read again after five setter calls to show that none of them wrote through its handle.
    EXPECT_EQ(Read<Rectangle>(r), (Rectangle{1, 2, 3, 4}));
    // Handle 0 serves as an all-zero rectangle, so the result is a real rectangle with just its
    // width set.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_set_Width(0, 5, &error))), (Rectangle{0, 0, 5, 0}));

    const ZelkarHandle f = h(RectangleF_CreateXYWH(1, 2, 3, 4, &error));
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_set_X(f, 0.5f, &error))), (RectangleF{0.5f, 2, 3, 4}));
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_set_Y(f, 0.5f, &error))), (RectangleF{1, 0.5f, 3, 4}));
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_set_Width(f, 0.5f, &error))), (RectangleF{1, 2, 0.5f, 4}));
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_set_Height(f, 0.5f, &error))), (RectangleF{1, 2, 3, 0.5f}));
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_set_Size(f, h(SizeF_CreateWH(9, 9, &error)), &error))),
              (RectangleF{1, 2, 9, 9}));
    // Moving replaces X and Y and keeps the size at 3 by 4.
    const ZelkarHandle moved = h(RectangleF_set_Location(f, h(PointF_CreateXY(-1, -1, &error)), &error));
    EXPECT_NE(moved, f);
    EXPECT_EQ(Read<RectangleF>(moved), (RectangleF{-1, -1, 3, 4}));
    EXPECT_EQ(Read<RectangleF>(f), (RectangleF{1, 2, 3, 4}));
    EXPECT_EQ(error, nullptr);

    // set_Size and set_Location read the second handle first.
    const ZelkarHandle point = h(Point_Create(&error));
    EXPECT_EQ(Rectangle_set_Size(f, point, &error), 0);
    // f is a RectangleF and so wrong as well. That the error names Point proves the size argument
    // is read before the rectangle.
    EXPECT_TRUE(CastFailure(error, "Rectangle_set_Size", "Point"));
    EXPECT_EQ(RectangleF_set_Location(r, point, &error), 0);
    // The same holds here: r is a Rectangle where a RectangleF is wanted, yet the point is the one
    // reported.
    EXPECT_TRUE(CastFailure(error, "RectangleF_set_Location", "Point"));
    EXPECT_EQ(Rectangle_set_X(f, 1, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Rectangle_set_X", "RectangleF"));
}

// The integer form is empty when all of its fields are 0. The float form ignores the location and
// is empty as soon as its width or height is 0 or less. Code moved from one form to the other can
// therefore change its answer.
TEST(RectangleExports, EmptinessDiffersBetweenTheForms) {
    Handles h;
    char* error = nullptr;
    // No area, but a location of (5, 5), so the integer form is not empty. The same numbers as a
    // RectangleF are empty below.
    EXPECT_EQ(Rectangle_get_IsEmpty(h(Rectangle_CreateXYWH(5, 5, 0, 0, &error)), &error), 0);
    EXPECT_EQ(Rectangle_get_IsEmpty(h(Rectangle_Create(&error)), &error), 1);
    EXPECT_EQ(Rectangle_get_IsEmpty(0, &error), 1);
    EXPECT_EQ(RectangleF_get_IsEmpty(h(RectangleF_CreateXYWH(5, 5, 0, 0, &error)), &error), 1);
    // One negative side is enough, even though the height is 5.
    EXPECT_EQ(RectangleF_get_IsEmpty(h(RectangleF_CreateXYWH(0, 0, -1, 5, &error)), &error), 1);
    // NaN <= 0 is false, so a NaN width does not make the rectangle empty.
    EXPECT_EQ(RectangleF_get_IsEmpty(h(RectangleF_CreateXYWH(0, 0, kNaN, 5, &error)), &error), 0);
    EXPECT_EQ(RectangleF_get_IsEmpty(h(RectangleF_CreateXYWH(0, 0, 1, 1, &error)), &error), 0);
    EXPECT_EQ(error, nullptr);
}

// A point is inside when it lies on or after the left and top edges and strictly before the right
// and bottom ones. All four point exports must agree on this.
TEST(RectangleExports, Containment) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle r = h(Rectangle_CreateXYWH(0, 0, 10, 10, &error));
    const ZelkarHandle f = h(RectangleF_CreateXYWH(0, 0, 10, 10, &error));
    struct Case {
        int32_t x, y;
        bool inside;
    };
    // For a 10 by 10 rectangle at the origin, 0 and 9 are inside and 10 is already outside, tested
    // on each axis alone so that a slip in one of them shows.
    for (const Case& c : {Case{9, 9, true}, Case{0, 0, true}, Case{10, 5, false}, Case{5, 10, false},
                          Case{-1, 5, false}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        // The export returns 1 or 0, which compares equal to the bool.
        EXPECT_EQ(Rectangle_Contains(r, c.x, c.y, &error), c.inside);
        EXPECT_EQ(Rectangle_ContainsP(r, h(Point_CreateXY(c.x, c.y, &error)), &error), c.inside);
        EXPECT_EQ(RectangleF_Contains(f, static_cast<float>(c.x), static_cast<float>(c.y), &error), c.inside);
        EXPECT_EQ(RectangleF_ContainsP(f, h(PointF_CreateXY(static_cast<float>(c.x), static_cast<float>(c.y), &error)),
                                       &error),
                  c.inside);
    }
    EXPECT_EQ(RectangleF_Contains(f, kNaN, 5, &error), 0);
    // The point (0, 0) is at the left edge, but the right edge is 0 + NaN, and no number is less
    // than NaN.
    EXPECT_EQ(RectangleF_Contains(h(RectangleF_CreateXYWH(0, 0, kNaN, 5, &error)), 0, 0, &error), 0);
    // An inflated-to-negative rectangle contains no point.
    const ZelkarHandle shrunk = h(Rectangle_InflateRXY(h(Rectangle_CreateXYWH(10, 10, 4, 4, &error)), -3, -3, &error));
    EXPECT_EQ(Read<Rectangle>(shrunk), (Rectangle{13, 13, -2, -2}));
    // The left edge is 13 and the right edge 11, so no X can satisfy both bounds.
    EXPECT_EQ(Rectangle_Contains(shrunk, 12, 12, &error), 0);

    // Shared edges count as inside for a rectangle.
    EXPECT_EQ(Rectangle_ContainsR(r, h(Rectangle_CreateXYWH(0, 0, 10, 10, &error)), &error), 1);
    // The corner is inside, but the right edge is 5 + 6 = 11, past 10.
    EXPECT_EQ(Rectangle_ContainsR(r, h(Rectangle_CreateXYWH(5, 5, 6, 1, &error)), &error), 0);
    EXPECT_EQ(RectangleF_ContainsR(f, h(RectangleF_CreateXYWH(2, 2, 8, 8, &error)), &error), 1);
    EXPECT_EQ(RectangleF_ContainsR(f, h(RectangleF_CreateXYWH(2, 2, 8.5f, 8, &error)), &error), 0);
    EXPECT_EQ(error, nullptr);

    // The point or rectangle argument is read first.
    EXPECT_EQ(Rectangle_ContainsP(f, h(PointF_Create(&error)), &error), 0);
    // The rectangle handle is wrong too, yet the PointF is reported, which fixes the order of the
    // reads.
    EXPECT_TRUE(CastFailure(error, "Rectangle_ContainsP", "PointF"));
    EXPECT_EQ(RectangleF_ContainsR(r, r, &error), 0);
    EXPECT_TRUE(CastFailure(error, "RectangleF_ContainsR", "Rectangle"));
    EXPECT_EQ(Rectangle_Contains(f, 1, 1, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Rectangle_Contains", "RectangleF"));
}

// Intersecting and testing for an intersection use different edge rules: rectangles that merely
// touch give a result of zero width, but IntersectsWith answers 0 for them.
TEST(RectangleExports, IntersectionsAndUnions) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle a = h(Rectangle_CreateXYWH(0, 0, 10, 10, &error));
    const ZelkarHandle far = h(Rectangle_CreateXYWH(20, 20, 5, 5, &error));
    const ZelkarHandle touching = h(Rectangle_CreateXYWH(10, 0, 5, 5, &error));
    // With a real gap between the two, the result is the all-zero rectangle and not one of
    // negative size.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_IntersectAB(a, far, &error))), (Rectangle{0, 0, 0, 0}));
    // Touching at X = 10 keeps the location and the shared height of 5, so this result differs
    // from the all-zero one above.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_IntersectAB(a, touching, &error))), (Rectangle{10, 0, 0, 5}));
    EXPECT_EQ(Rectangle_IntersectsWith(a, touching, &error), 0);
    // The overlap is a single unit on each axis, from 9 to 10, the smallest that counts for
    // integers.
    EXPECT_EQ(Rectangle_IntersectsWith(a, h(Rectangle_CreateXYWH(9, 9, 5, 5, &error)), &error), 1);
    // The union spans the gap: its right and bottom edges are 20 + 5 = 25.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_Union(a, far, &error))), (Rectangle{0, 0, 25, 25}));
    // Handle 0 is not skipped. It joins as a rectangle at the origin and stretches the result from
    // (0, 0) to 5 + 2 = 7.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_Union(h(Rectangle_CreateXYWH(5, 5, 2, 2, &error)), 0, &error))),
              (Rectangle{0, 0, 7, 7}));
    // The amounts apply to both sides: X is 10 - 1 = 9 and the width 4 + 2 = 6, Y is 10 - 2 = 8
    // and the height 4 + 4 = 8.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_InflateRXY(h(Rectangle_CreateXYWH(10, 10, 4, 4, &error)), 1, 2, &error))),
              (Rectangle{9, 8, 6, 8}));

    const ZelkarHandle fa = h(RectangleF_CreateXYWH(0, 0, 10, 10, &error));
    const ZelkarHandle fTouching = h(RectangleF_CreateXYWH(10, 0, 5, 5, &error));
    const ZelkarHandle fNaN = h(RectangleF_CreateXYWH(0, 0, kNaN, 5, &error));
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_IntersectAB(fa, fTouching, &error))), (RectangleF{10, 0, 0, 5}));
    EXPECT_EQ(RectangleF_IntersectsWith(fa, fTouching, &error), 0);
    EXPECT_EQ(RectangleF_IntersectsWith(fa, fNaN, &error), 0);
    // A NaN edge fails the overlap comparison, so the result is the all-zero rectangle and no NaN
    // leaks into it.
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_IntersectAB(fa, fNaN, &error))), RectangleF{});
    // RectangleF_Union takes an ignored rectangle first.
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_Union(0, fa, fTouching, &error))), (RectangleF{0, 0, 15, 10}));
    // The NaN in the ignored rectangle leaves no trace in the union.
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_Union(fNaN, fa, fTouching, &error))), (RectangleF{0, 0, 15, 10}));
    // Mixed signs grow one axis and shrink the other: width 10 + 1 = 11, height 10 - 2 = 8 with Y
    // moved down to 1.
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_InflateRXY(fa, 0.5f, -1, &error))), (RectangleF{-0.5f, 1, 11, 8}));
    EXPECT_EQ(error, nullptr);

    // Ignored concerns the value alone: the handle must still be a RectangleF, or the call fails.
    EXPECT_EQ(RectangleF_Union(a, fa, fTouching, &error), 0);
    EXPECT_TRUE(CastFailure(error, "RectangleF_Union", "Rectangle"));
    EXPECT_EQ(RectangleF_Union(a, a, fTouching, &error), 0);  // a and b before the ignored one
    EXPECT_TRUE(CastFailure(error, "RectangleF_Union", "Rectangle"));
    EXPECT_EQ(Rectangle_IntersectAB(fa, a, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Rectangle_IntersectAB", "RectangleF"));
    EXPECT_EQ(Rectangle_IntersectsWith(fa, fa, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Rectangle_IntersectsWith", "RectangleF"));
}

// The two integer operators treat their extra first argument differently: op_Equality checks its
// kind, op_Inequality accepts anything. Neither lets its value affect the answer.
TEST(RectangleExports, EqualityOperatorsWithLeadingArguments) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle left = h(Rectangle_CreateXYWH(1, 2, 3, 4, &error));
    const ZelkarHandle right = h(Rectangle_CreateXYWH(1, 2, 3, 4, &error));
    const ZelkarHandle other = h(Rectangle_CreateXYWH(4, 3, 2, 1, &error));
    const ZelkarHandle point = h(Point_Create(&error));
    EXPECT_EQ(Rectangle_op_Equality(0, left, right, &error), 1);
    // The first argument equals the third, but the answer is still 0 because left and other are
    // what is compared.
    EXPECT_EQ(Rectangle_op_Equality(other, left, other, &error), 0);
    // op_Inequality never reads its first argument, whatever it holds.
    EXPECT_EQ(Rectangle_op_Inequality(0, left, other, &error), 1);
    // A Point in first place causes no error here, while op_Equality fails on the same handle
    // below.
    EXPECT_EQ(Rectangle_op_Inequality(point, left, right, &error), 0);
    EXPECT_EQ(Rectangle_op_Inequality(point, left, other, &error), 1);
    EXPECT_EQ(Rectangle_Equals(left, right, &error), 1);
    EXPECT_EQ(Rectangle_Equals(left, point, &error), 0);
    // The converted rectangle has the same four numbers, but its kind differs, and Equals does not
    // convert.
    EXPECT_EQ(Rectangle_Equals(left, h(RectangleF_op_Implicit(left, &error)), &error), 0);
    // As the second argument, 0 means no rectangle, so it is unequal even to a 0 on the left.
    EXPECT_EQ(Rectangle_Equals(0, 0, &error), 0);
    EXPECT_EQ(Rectangle_GetHashCode(left, &error), Rectangle_GetHashCode(right, &error));

    // fl and fr have their zeros' signs swapped, so every comparison must treat -0 and 0 as one
    // value, and the hash has to follow.
    const ZelkarHandle fl = h(RectangleF_CreateXYWH(0, -0.0f, 1, 1, &error));
    const ZelkarHandle fr = h(RectangleF_CreateXYWH(-0.0f, 0, 1, 1, &error));
    const ZelkarHandle fNaN = h(RectangleF_CreateXYWH(kNaN, 0, 1, 1, &error));
    EXPECT_EQ(RectangleF_op_Equality(fl, fr, &error), 1);
    EXPECT_EQ(RectangleF_op_Inequality(fl, fr, &error), 0);
    EXPECT_EQ(RectangleF_Equals(fl, fr, &error), 1);
    EXPECT_EQ(RectangleF_GetHashCode(fl, &error), RectangleF_GetHashCode(fr, &error));
    // One handle on both sides again, so an identity check before the field comparison would break
    // this.
    EXPECT_EQ(RectangleF_op_Equality(fNaN, fNaN, &error), 0);
    EXPECT_EQ(RectangleF_op_Inequality(fNaN, fNaN, &error), 1);
    EXPECT_EQ(RectangleF_Equals(fl, left, &error), 0);
    EXPECT_EQ(error, nullptr);

    // op_Equality looks its first argument up as a Rectangle, after left and right.
    EXPECT_EQ(Rectangle_op_Equality(point, left, right, &error), 0);
    // left and right are equal, so the failure can come from the leading argument alone.
    EXPECT_TRUE(CastFailure(error, "Rectangle_op_Equality", "Point"));
    EXPECT_EQ(Rectangle_op_Equality(point, fl, right, &error), 0);
    // Here the leading Point and left are both wrong, and left is the one reported, so the leading
    // argument is read later.
    EXPECT_TRUE(CastFailure(error, "Rectangle_op_Equality", "RectangleF"));
    EXPECT_EQ(Rectangle_op_Inequality(0, left, fl, &error), 0);
    // The 0 would otherwise mean "equal", so the error text is what marks this as a failure.
    EXPECT_TRUE(CastFailure(error, "Rectangle_op_Inequality", "RectangleF"));
}

// Each of the four fields is converted by itself. The right edge is not recomputed, so a narrowed
// rectangle need not cover the original one.
TEST(RectangleExports, NarrowingAndWidening) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle f = h(RectangleF_CreateXYWH(0.5f, -0.5f, 1.2f, 1.8f, &error));
    // Ceiling goes toward positive infinity: 0.5 gives 1, -0.5 gives 0, and 1.2 and 1.8 both give
    // 2.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_Ceiling(0, f, &error))), (Rectangle{1, 0, 2, 2}));
    // The first argument of Rectangle_Ceiling is never read.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_Ceiling(h(Point_Create(&error)), f, &error))), (Rectangle{1, 0, 2, 2}));
    // Truncation drops the fraction toward zero, so 0.5 and -0.5 both become 0.
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_Truncate(f, &error))), (Rectangle{0, 0, 1, 1}));
    // Halves next to both even and odd integers: 0.5 goes to 0 and 2.5 to 2, while 1.5 goes to 2
    // and 3.5 to 4. Rounding halves up would give 1 and 3 for the first pair.
    const ZelkarHandle halves = h(RectangleF_CreateXYWH(0.5f, 1.5f, 2.5f, 3.5f, &error));
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_Round(halves, &error))), (Rectangle{0, 2, 2, 4}));
    // One field for each special case: NaN gives 0, 3e9 stops at kMax, -3e9 stops at kMin, and
    // -2.5 rounds to the even -2. None of them is an error.
    const ZelkarHandle wild = h(RectangleF_CreateXYWH(kNaN, 3e9f, -3e9f, -2.5f, &error));
    EXPECT_EQ(Read<Rectangle>(h(Rectangle_Round(wild, &error))), (Rectangle{0, kMax, kMin, -2}));
    // The width 2^24 + 1 does not fit a float exactly and becomes 16777216.
    EXPECT_EQ(Read<RectangleF>(h(RectangleF_op_Implicit(h(Rectangle_CreateXYWH(1, -2, 16777217, 4, &error)), &error))),
              (RectangleF{1, -2, 16777216.0f, 4}));
    EXPECT_EQ(error, nullptr);

    const ZelkarHandle r = h(Rectangle_Create(&error));
    EXPECT_EQ(Rectangle_Truncate(r, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Rectangle_Truncate", "Rectangle"));
    // The 0 in first place is harmless, so the error is about the second argument.
    EXPECT_EQ(Rectangle_Ceiling(0, r, &error), 0);
    EXPECT_TRUE(CastFailure(error, "Rectangle_Ceiling", "Rectangle"));
    EXPECT_EQ(RectangleF_op_Implicit(f, &error), 0);
    EXPECT_TRUE(CastFailure(error, "RectangleF_op_Implicit", "RectangleF"));
}

// These exports return nothing and leave the stored rectangle alone, so their visible effect is
// the error for a handle of the wrong kind. A caller who wants a changed rectangle needs the
// exports that return a handle, such as Rectangle_InflateRXY or the setters with a result.
TEST(RectangleExports, ExportsWithoutResultOnlyReadTheirHandles) {
    Handles h;
    char* error = nullptr;
    const ZelkarHandle r = h(Rectangle_CreateXYWH(1, 2, 3, 4, &error));
    const ZelkarHandle f = h(RectangleF_CreateXYWH(1, 2, 3, 4, &error));
    const ZelkarHandle point = h(Point_CreateXY(5, 5, &error));
    const ZelkarHandle pointF = h(PointF_CreateXY(5, 5, &error));
    const ZelkarHandle size = h(Size_CreateWH(5, 5, &error));
    const ZelkarHandle sizeF = h(SizeF_CreateWH(5, 5, &error));
    Rectangle_set_Location(r, point, &error);
    Rectangle_Inflate(r, 1, 1, &error);
    Rectangle_InflateS(r, size, &error);
    // Intersecting with the empty rectangle in place would have wiped out the size of r, so the
    // check below would notice it.
    Rectangle_Intersect(r, h(Rectangle_Create(&error)), &error);
    Rectangle_Offset(r, point, &error);
    Rectangle_OffsetXY(r, 1, 1, &error);
    RectangleF_Inflate(f, 1, 1, &error);
    RectangleF_InflateS(f, sizeF, &error);
    RectangleF_Intersect(f, h(RectangleF_Create(&error)), &error);
    RectangleF_Offset(f, pointF, &error);
    RectangleF_OffsetXY(f, 1, 1, &error);
    EXPECT_EQ(error, nullptr);
    // Read after all the calls, so a write by any one of them would show unless another undid it.
    EXPECT_EQ(Read<Rectangle>(r), (Rectangle{1, 2, 3, 4}));
    EXPECT_EQ(Read<RectangleF>(f), (RectangleF{1, 2, 3, 4}));

    // Wrong kinds fail, the second handle read first.
    Rectangle_set_Location(f, pointF, &error);
    // Both handles are wrong, and the error names the second one.
    EXPECT_TRUE(CastFailure(error, "Rectangle_set_Location", "PointF"));
    Rectangle_InflateS(f, sizeF, &error);
    EXPECT_TRUE(CastFailure(error, "Rectangle_InflateS", "SizeF"));
    Rectangle_Intersect(r, f, &error);
    // r is valid, so the failure comes from the second rectangle.
    EXPECT_TRUE(CastFailure(error, "Rectangle_Intersect", "RectangleF"));
    Rectangle_Offset(f, point, &error);
    // The point is valid, so the check moves on to the rectangle and reports it.
    EXPECT_TRUE(CastFailure(error, "Rectangle_Offset", "RectangleF"));
    Rectangle_Inflate(f, 1, 1, &error);
    EXPECT_TRUE(CastFailure(error, "Rectangle_Inflate", "RectangleF"));
    Rectangle_OffsetXY(point, 1, 1, &error);
    EXPECT_TRUE(CastFailure(error, "Rectangle_OffsetXY", "Point"));
    RectangleF_InflateS(r, size, &error);
    EXPECT_TRUE(CastFailure(error, "RectangleF_InflateS", "Size"));
    RectangleF_Intersect(f, r, &error);
    EXPECT_TRUE(CastFailure(error, "RectangleF_Intersect", "Rectangle"));
    RectangleF_Offset(r, point, &error);
    // r is a Rectangle and wrong as well, but the offset is read before it.
    EXPECT_TRUE(CastFailure(error, "RectangleF_Offset", "Point"));
    RectangleF_Inflate(r, 1, 1, &error);
    EXPECT_TRUE(CastFailure(error, "RectangleF_Inflate", "Rectangle"));
    RectangleF_OffsetXY(r, 1, 1, &error);
    EXPECT_TRUE(CastFailure(error, "RectangleF_OffsetXY", "Rectangle"));
}

TEST(RectangleExports, TextForms) {
    Handles h;
    // Stays in scope for the whole test, as the expected text depends on the decimal point in 0.5.
    InvariantCulture invariant;
    char* error = nullptr;
    // Neither rectangle form puts spaces after the commas, although PointF does.
    EXPECT_EQ(Take(Rectangle_ToString(h(Rectangle_CreateXYWH(1, 2, 3, 4, &error)), &error)),
              "{X=1,Y=2,Width=3,Height=4}");
    // The extremes print as plain digits with a leading minus and no group separators.
    EXPECT_EQ(Take(Rectangle_ToString(h(Rectangle_CreateXYWH(-1, kMin, 0, kMax, &error)), &error)),
              "{X=-1,Y=-2147483648,Width=0,Height=2147483647}");
    // Covers the float cases with a form of their own: a large value switches to an exponent,
    // 1E+10, and NaN is spelled out.
    EXPECT_EQ(Take(RectangleF_ToString(h(RectangleF_CreateXYWH(0.5f, -1, 1e10f, kNaN, &error)), &error)),
              "{X=0.5,Y=-1,Width=1E+10,Height=NaN}");
    EXPECT_EQ(error, nullptr);
    // A failed ToString returns a null pointer and not an empty string, so a caller must check it
    // before reading.
    EXPECT_EQ(RectangleF_ToString(h(Rectangle_Create(&error)), &error), nullptr);
    EXPECT_TRUE(CastFailure(error, "RectangleF_ToString", "Rectangle"));
}
