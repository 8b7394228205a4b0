// The geometry records themselves: narrowing, wrapping, rectangle geometry,
// equality, hashing and the text form.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "interop/value_types/geometry_text.hpp"
#include "util/current_culture.hpp"
#include "util/text.hpp"
#include "util/value_types.hpp"
#include "support/scoped_locale.hpp"

using namespace zelkar;

namespace {

// The two ends of the int32_t range serve both kinds of limit here: float narrowing stops at them,
// while integer arithmetic wraps from one to the other.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// NaN never compares equal to itself, so a result field that should be NaN has to be checked with
// std::isnan or through its text, not with EXPECT_EQ.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The ToString results are UTF-16; converting them lets the tests compare against plain byte
// literals and print readable failures.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

}  // namespace

// Each row gives one float and its three narrowed forms. 2.5f truncates to 2, ceils to 3 and
// rounds to 2, because a tie goes to the even neighbour; 3.5f therefore rounds to 4. NaN becomes
// 0, and values beyond the int32_t range stop at kMax or kMin instead of wrapping.
TEST(GeometryValues, NarrowingTruncatesCeilsAndRoundsToEvenAndSaturates) {
    struct Case {
        float value;
        int32_t truncated, ceiling, rounded;
    };
    const Case cases[] = {
        {2.7f, 2, 3, 3},        {-2.7f, -2, -2, -3},  {2.5f, 2, 3, 2},       {3.5f, 3, 4, 4},
        {-2.5f, -2, -2, -2},    {-0.5f, 0, 0, 0},     {0.5f, 0, 1, 0},       {0.1f, 0, 1, 0},
        {-0.1f, 0, 0, 0},       {-0.0f, 0, 0, 0},     {kNaN, 0, 0, 0},       {3e9f, kMax, kMax, kMax},
        {-3e9f, kMin, kMin, kMin}, {kInf, kMax, kMax, kMax}, {-kInf, kMin, kMin, kMin},
        {2147483520.0f, 2147483520, 2147483520, 2147483520},  // the largest float below 2^31
        {2147483648.0f, kMax, kMax, kMax},
        {-2147483648.0f, kMin, kMin, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each form narrows every field on its own, in the same way.
        EXPECT_EQ(Point::Truncate({c.value, -1.5f}), (Point{c.truncated, -1}));
        // The fixed second field shows which rule ran: -1.5f gives -1 when truncated or ceiled,
        // but -2 when rounded to even.
        EXPECT_EQ(Point::Ceiling({c.value, -1.5f}), (Point{c.ceiling, -1}));
        EXPECT_EQ(Point::Round({c.value, -1.5f}), (Point{c.rounded, -2}));
        // Here the probe sits in the second field, so both positions are covered. 1.5f gives 1
        // truncated and 2 when ceiled or rounded.
        EXPECT_EQ(Size::Truncate({1.5f, c.value}), (Size{1, c.truncated}));
        EXPECT_EQ(Size::Ceiling({1.5f, c.value}), (Size{2, c.ceiling}));
        EXPECT_EQ(Size::Round({1.5f, c.value}), (Size{2, c.rounded}));
        // ToSize follows the truncating rule, so 2.7f gives 2.
        EXPECT_EQ(SizeF({c.value, 0}).ToSize(), (Size{c.truncated, 0}));
        const RectangleF r{c.value, c.value, c.value, c.value};
        EXPECT_EQ(Rectangle::Truncate(r), (Rectangle{c.truncated, c.truncated, c.truncated, c.truncated}));
        EXPECT_EQ(Rectangle::Ceiling(r), (Rectangle{c.ceiling, c.ceiling, c.ceiling, c.ceiling}));
        EXPECT_EQ(Rectangle::Round(r), (Rectangle{c.rounded, c.rounded, c.rounded, c.rounded}));
    }
    // Fields, not edges: (0.5, -0.5, 1.2, 1.8) has its right edge at 1.7, yet the width rounds up by itself.
    EXPECT_EQ(Rectangle::Ceiling({0.5f, -0.5f, 1.2f, 1.8f}), (Rectangle{1, 0, 2, 2}));
    // All four fields are ties, and each goes to its even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2,
    // 3.5 to 4.
    EXPECT_EQ(Rectangle::Round({0.5f, 1.5f, 2.5f, 3.5f}), (Rectangle{0, 2, 2, 4}));
}

// A float holds 24 significant bits, so above 2^24 = 16777216 only even integers fit. 16777217
// lies halfway between 16777216 and 16777218 and goes down; 16777219 lies halfway between 16777218
// and 16777220 and goes up, each time to the even significand.
TEST(GeometryValues, WideningRoundsToNearestEven) {
    EXPECT_EQ(Point({16777217, -16777219}).ToPointF(), (PointF{16777216.0f, -16777220.0f}));
    // kMax is 2^31 - 1, which has no float of its own and rounds up to 2^31; kMin is a power of
    // two and converts exactly.
    EXPECT_EQ(Size({kMax, kMin}).ToSizeF(), (SizeF{2147483648.0f, -2147483648.0f}));
    EXPECT_EQ(Rectangle({1, 2, 16777217, 16777219}).ToRectangleF(), (RectangleF{1, 2, 16777216.0f, 16777220.0f}));
    EXPECT_EQ(Point({3, -4}).ToSize(), (Size{3, -4}));
    EXPECT_EQ(Size({3, -4}).ToPoint(), (Point{3, -4}));
    EXPECT_EQ(SizeF({1.5f, kInf}).ToPointF(), (PointF{1.5f, kInf}));
}

// Results are taken modulo 2^32, so kMax + 1 is kMin. Signed overflow is undefined in C++, so the
// arithmetic under test can't be plain int32_t addition.
TEST(GeometryValues, IntegerArithmeticWraps) {
    EXPECT_EQ(Point::Add({kMax, 0}, {1, 1}), (Point{kMin, 1}));
    // kMin - 1 wraps to kMax, and 0 - kMin is 2^31, which wraps back to kMin.
    EXPECT_EQ(Point::Subtract({kMin, 0}, {1, kMin}), (Point{kMax, kMin}));
    EXPECT_EQ(Size::Subtract({0, 0}, {kMin, 1}), (Size{kMin, -1}));
    // kMax + kMax is 2^32 - 2, which wraps to -2.
    EXPECT_EQ(Size::Add({kMax, kMax}, {kMax, 1}), (Size{-2, kMin}));
    EXPECT_EQ(Rectangle({kMax, 0, 1, 1}).Right(), kMin);
    EXPECT_EQ(Rectangle({0, kMin, 1, -1}).Bottom(), kMax);
    // The width is right minus left: kMax - kMin is 2^32 - 1, which wraps to -1.
    EXPECT_EQ(Rectangle::FromLTRB(kMin, 0, kMax, 0), (Rectangle{kMin, 0, -1, 0}));
    // The position moves by the amount and the size grows by twice the amount: 2 * kMax wraps to
    // -2, and 2 * kMin is -2^32, which wraps to 0.
    EXPECT_EQ(Rectangle::Inflate({0, 0, 0, 0}, kMax, kMin), (Rectangle{-kMax, kMin, -2, 0}));
    // A wrapped right edge puts every point outside.
    EXPECT_FALSE(Rectangle({kMax - 1, 0, 10, 10}).Contains(kMax, 5));
}

TEST(GeometryValues, FloatPointArithmeticWidensIntegerSizes) {
    EXPECT_EQ(PointF::Add({0.5f, 0.5f}, Size{1, 2}), (PointF{1.5f, 2.5f}));
    // The integer width 16777217 becomes 16777216.0f before the subtraction, and the expected
    // value is written as that same float expression.
    EXPECT_EQ(PointF::Subtract({0.5f, 0.5f}, Size{16777217, 0}), (PointF{0.5f - 16777216.0f, 0.5f}));
    EXPECT_EQ(PointF::Add({1, 1}, SizeF{0.25f, -3}), (PointF{1.25f, -2}));
    EXPECT_EQ(PointF::Subtract({1, 1}, SizeF{0.25f, -3}), (PointF{0.75f, 4}));
    EXPECT_EQ(SizeF::Add({kInf, 1}, {1, 2}), (SizeF{kInf, 3}));
    EXPECT_EQ(SizeF::Subtract({1, 1}, {0.5f, 2}), (SizeF{0.5f, -1}));
}

// The integer rectangle is empty only when all four fields are zero, whereas RectangleF is empty
// as soon as its width or height is zero or less, wherever it lies. Hence {5, 5, 0, 0} gives
// opposite answers in the two forms.
TEST(GeometryValues, EmptinessFollowsEachForm) {
    EXPECT_TRUE(Point{}.IsEmpty());
    EXPECT_FALSE(Point({0, 1}).IsEmpty());
    EXPECT_TRUE(PointF({-0.0f, 0}).IsEmpty());
    EXPECT_FALSE(PointF({kNaN, 0}).IsEmpty());
    EXPECT_TRUE(Size{}.IsEmpty());
    EXPECT_FALSE(Size({1, 0}).IsEmpty());
    EXPECT_TRUE(SizeF({0, -0.0f}).IsEmpty());
    EXPECT_FALSE(SizeF({kNaN, 0}).IsEmpty());
    EXPECT_TRUE(Rectangle{}.IsEmpty());
    EXPECT_FALSE(Rectangle({5, 5, 0, 0}).IsEmpty());
    EXPECT_FALSE(Rectangle({0, 0, -1, 0}).IsEmpty());
    EXPECT_TRUE(RectangleF({5, 5, 0, 0}).IsEmpty());
    EXPECT_TRUE(RectangleF({0, 0, -1, 5}).IsEmpty());
    EXPECT_TRUE(RectangleF({0, 0, 5, -0.0f}).IsEmpty());
    // A NaN width is not "zero or less", since every ordered comparison with NaN is false, so the
    // rectangle doesn't count as empty.
    EXPECT_FALSE(RectangleF({0, 0, kNaN, 5}).IsEmpty());
    EXPECT_FALSE(RectangleF({0, 0, 1, 1}).IsEmpty());
}

// The same cases hold for both forms (all numbers are small integers).
TEST(GeometryValues, RectangleGeometryAgreesInBothForms) {
    struct Case {
        Rectangle a, b;
        // Containment depends on direction and is asked only of a about b; intersection must give
        // the same answer from either side.
        bool aContainsB, intersects;
        Rectangle intersection, unionOf;
    };
    const Case cases[] = {
        // Touching on an edge: no intersection test, but an edge of width 0.
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, false, {10, 0, 0, 5}, {0, 0, 15, 10}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, false, false, {0, 0, 0, 0}, {0, 0, 25, 25}},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true, true, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 8, 7}, true, true, {2, 3, 8, 7}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, false, true, {5, 5, 5, 5}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {-5, -5, 5, 5}, false, false, {0, 0, 0, 0}, {-5, -5, 15, 15}},
        // The zero rectangle gets no special treatment: the union takes in the origin.
        {{5, 5, 2, 2}, {0, 0, 0, 0}, false, false, {0, 0, 0, 0}, {0, 0, 7, 7}},
        {{0, 0, 10, 10}, {3, 3, 0, 0}, true, true, {3, 3, 0, 0}, {0, 0, 10, 10}},
        // A negative size: nothing normalises it.
        {{10, 10, -5, -5}, {6, 6, 2, 2}, false, false, {0, 0, 0, 0}, {6, 6, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.a.ToString() + u" " + c.b.ToString()));
        EXPECT_EQ(c.a.Contains(c.b), c.aContainsB);
        // The comparison is strict at the edges, so rectangles that only touch don't intersect,
        // yet {3, 3, 0, 0} lying inside the larger one does.
        EXPECT_EQ(c.a.IntersectsWith(c.b), c.intersects);
        EXPECT_EQ(c.b.IntersectsWith(c.a), c.intersects);
        EXPECT_EQ(Rectangle::Intersect(c.a, c.b), c.intersection);
        EXPECT_EQ(Rectangle::Intersect(c.b, c.a), c.intersection);
        // The union runs from the smaller left edge to the larger right edge. For {10, 10, -5, -5}
        // and {6, 6, 2, 2} the right edges are 5 and 8, so it spans 6 to 8 and the negative
        // rectangle's own corner is left out.
        EXPECT_EQ(Rectangle::Union(c.a, c.b), c.unionOf);

        const RectangleF fa = c.a.ToRectangleF(), fb = c.b.ToRectangleF();
        EXPECT_EQ(fa.Contains(fb), c.aContainsB);
        EXPECT_EQ(fa.IntersectsWith(fb), c.intersects);
        EXPECT_EQ(RectangleF::Intersect(fa, fb), c.intersection.ToRectangleF());
        EXPECT_EQ(RectangleF::Union(fa, fb), c.unionOf.ToRectangleF());
    }
}

// A point is inside when X <= x and x < X + Width, and likewise for y. A zero-sized rectangle thus
// lacks even its own corner, and {13, 13, -2, -2} would need x >= 13 and x < 11 at once.
TEST(GeometryValues, PointContainmentLeavesRightAndBottomEdgesOutside) {
    struct Case {
        Rectangle r;
        int32_t x, y;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, 0, 0, true},    {{0, 0, 10, 10}, 9, 9, true},    {{0, 0, 10, 10}, 10, 5, false},
        {{0, 0, 10, 10}, 5, 10, false},  {{0, 0, 10, 10}, 10, 10, false}, {{0, 0, 10, 10}, -1, 0, false},
        {{5, 5, 0, 0}, 5, 5, false},     {{13, 13, -2, -2}, 12, 12, false}, {{13, 13, -2, -2}, 13, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.r.ToString()) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(c.r.Contains(c.x, c.y), c.inside);
        EXPECT_EQ(c.r.Contains(Point{c.x, c.y}), c.inside);
        EXPECT_EQ(c.r.ToRectangleF().Contains(static_cast<float>(c.x), static_cast<float>(c.y)), c.inside);
    }
    // Just inside the right edge in float.
    EXPECT_TRUE(RectangleF({0, 0, 10, 10}).Contains(9.999f, 0));
}

// The predicates must answer false whenever a NaN takes part in a deciding comparison. Writing one
// as a negated opposite, such as !(x >= right), would turn these answers into true.
TEST(GeometryValues, NaNFieldsContainAndIntersectNothing) {
    const RectangleF nanWidth{0, 0, kNaN, 5};
    const RectangleF unit{0, 0, 1, 1};
    EXPECT_FALSE(nanWidth.Contains(0, 0));
    EXPECT_FALSE(nanWidth.Contains(unit));
    EXPECT_FALSE(unit.Contains(nanWidth));
    EXPECT_FALSE(nanWidth.IntersectsWith(unit));
    EXPECT_FALSE(unit.Contains(kNaN, 0.5f));
    // The right edge is NaN, so no overlap can be established and the result is the zero
    // rectangle, not one carrying NaN.
    EXPECT_EQ(RectangleF::Intersect(nanWidth, unit), RectangleF{});
    // Union does pass the NaN on, but only to the width; X and the height come from ordinary
    // fields. They are checked one by one because a rectangle holding NaN equals nothing.
    const RectangleF u = RectangleF::Union(nanWidth, unit);
    EXPECT_EQ(u.X, 0);
    EXPECT_TRUE(std::isnan(u.Width));
    EXPECT_EQ(u.Height, 5);
}

// The argument order matters. A plain b < a ? b : a sees two equal zeros and returns the first,
// which would give 0.0 for this union's minimum and -0.0 for the intersection's maximum. Since ==
// can't tell the zeros apart, the sign bits are read.
TEST(GeometryValues, FloatMinAndMaxOrderNegativeZeroFirst) {
    const RectangleF negative{-0.0f, -0.0f, 1, 1};
    const RectangleF positive{0.0f, 0.0f, 1, 1};
    const RectangleF u = RectangleF::Union(positive, negative);
    EXPECT_TRUE(std::signbit(u.X) && std::signbit(u.Y));
    const RectangleF i = RectangleF::Intersect(negative, positive);
    EXPECT_FALSE(std::signbit(i.X) || std::signbit(i.Y));
    EXPECT_EQ(i, (RectangleF{0, 0, 1, 1}));
}

TEST(GeometryValues, InflateAndFromLTRB) {
    // Each side moves outward: X is 10 - 1 = 9 and the width 4 + 2 * 1 = 6; Y is 10 - 2 = 8 and
    // the height 4 + 2 * 2 = 8.
    EXPECT_EQ(Rectangle::Inflate({10, 10, 4, 4}, 1, 2), (Rectangle{9, 8, 6, 8}));
    // Shrinking by more than half the size isn't clamped: 4 - 6 leaves -2, and the corner moves on
    // to 13.
    const Rectangle shrunk = Rectangle::Inflate({10, 10, 4, 4}, -3, -3);
    EXPECT_EQ(shrunk, (Rectangle{13, 13, -2, -2}));
    EXPECT_FALSE(shrunk.Contains(12, 12));
    // Edges in reverse order are not swapped; the size simply comes out negative, 5 - 10 = -5.
    EXPECT_EQ(Rectangle::FromLTRB(10, 10, 5, 5), (Rectangle{10, 10, -5, -5}));
    EXPECT_EQ(Rectangle::FromLTRB(10, 20, 30, 60), (Rectangle{10, 20, 20, 40}));
    EXPECT_EQ(RectangleF::FromLTRB(0.5f, 1, 2, 0), (RectangleF{0.5f, 1, 1.5f, -1}));
    EXPECT_EQ(RectangleF::Inflate({10, 10, 4, 4}, 0.5f, -1), (RectangleF{9.5f, 11, 5, 2}));
    // The width grows by dx + dx added to the old width; (1 + 2^-24) + 2^-24 would round back to 1.
    const float tiny = std::ldexp(1.0f, -24);
    // 2 * tiny is 2^-23, the gap between 1 and the next float, so the expected sum is exact.
    EXPECT_EQ(RectangleF::Inflate({0, 0, 1, 1}, tiny, 0).Width, 1.0f + 2 * tiny);
    EXPECT_EQ(RectangleF({1, 2, 3, 4}).Right(), 4);
    EXPECT_EQ(RectangleF({1, 2, 3, 4}).Bottom(), 6);
}

// Values that compare equal must hash equal. As 0.0 equals -0.0, the hash has to treat both zeros
// alike instead of mixing their raw bits.
TEST(GeometryValues, EqualityAndHashing) {
    EXPECT_NE((PointF{kNaN, 0}), (PointF{kNaN, 0}));
    EXPECT_EQ((PointF{0, 0}), (PointF{-0.0f, 0}));
    EXPECT_EQ((PointF{0, 0}).GetHashCode(), (PointF{-0.0f, 0}).GetHashCode());
    EXPECT_EQ((SizeF{-0.0f, 1}).GetHashCode(), (SizeF{0, 1}).GetHashCode());
    EXPECT_EQ((RectangleF{-0.0f, 0, 0, -0.0f}).GetHashCode(), RectangleF{}.GetHashCode());
    // Every NaN hashes alike, whatever its payload.
    const float otherNaN = std::bit_cast<float>(0xFFC01234u);
    EXPECT_EQ((PointF{kNaN, 1}).GetHashCode(), (PointF{otherNaN, 1}).GetHashCode());

    EXPECT_EQ((Point{3, 4}).GetHashCode(), (Point{3, 4}).GetHashCode());
    EXPECT_EQ((Rectangle{1, 2, 3, 4}).GetHashCode(), (Rectangle{1, 2, 3, 4}).GetHashCode());
    // Field order matters, and nearby values spread.
    EXPECT_NE((Point{3, 4}).GetHashCode(), (Point{4, 3}).GetHashCode());
    // Unequal values may collide in principle, so these checks pin particular pairs; a changed
    // hash could fail them while still agreeing with equality.
    EXPECT_NE((Rectangle{1, 2, 3, 4}).GetHashCode(), (Rectangle{4, 3, 2, 1}).GetHashCode());
    EXPECT_NE((Size{0, 0}).GetHashCode(), (Size{0, 1}).GetHashCode());
    EXPECT_NE((PointF{1, 0}).GetHashCode(), (PointF{0, 1}).GetHashCode());
}

// The separators differ by type: Point and both rectangles write a bare comma between fields,
// while PointF, Size and SizeF write a comma and a space.
TEST(GeometryValues, TextFormsInTheInvariantCulture) {
    zelkar::testing::ScopedCultureName invariant(u"");
    EXPECT_EQ(U8(Point({1, -2}).ToString()), "{X=1,Y=-2}");
    EXPECT_EQ(U8(Point({kMin, kMax}).ToString()), "{X=-2147483648,Y=2147483647}");
    EXPECT_EQ(U8(PointF({1.5f, -2}).ToString()), "{X=1.5, Y=-2}");
    EXPECT_EQ(U8(Size({3, -4}).ToString()), "{Width=3, Height=-4}");
    EXPECT_EQ(U8(SizeF({1.5f, -1}).ToString()), "{Width=1.5, Height=-1}");
    EXPECT_EQ(U8(Rectangle({1, 2, 3, 4}).ToString()), "{X=1,Y=2,Width=3,Height=4}");
    EXPECT_EQ(U8(RectangleF({0.5f, 1, kNaN, -kInf}).ToString()), "{X=0.5,Y=1,Width=NaN,Height=-Infinity}");
}

TEST(GeometryValues, FloatsTakeTheShortestDigitsInTheGeneralFormat) {
    // FormatSingle takes its symbols as an argument, so this test needs no culture set;
    // default-constructed symbols give the invariant forms.
    const geometry_text::NumberSymbols invariant;
    struct Case {
        float value;
        const char* text;
    };
    // Fixed notation covers up to nine digits before the point, so 150000000 stays plain and 1e9f
    // turns into 1E+09. On the small side 0.0001 is still fixed and 0.00001 becomes 1E-05.
    // Exponents carry a sign and at least two digits.
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {100.0f, "100"},
        {0.1f, "0.1"},
        {1.0f / 3, "0.33333334"},
        {-2.5f, "-2.5"},
        {12345.678f, "12345.678"},
        {150000000.0f, "150000000"},
        {123456789.0f, "123456790"},  // nine places, padded
        {1e9f, "1E+09"},
        {-3e9f, "-3E+09"},
        {1.2345e10f, "1.2345E+10"},
        {0.0001f, "0.0001"},
        {0.00012f, "0.00012"},
        {0.00001f, "1E-05"},
        {-1.5e-7f, "-1.5E-07"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::min(), "1.1754944E-38"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {kNaN, "NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(U8(geometry_text::FormatSingle(c.value, invariant)), c.text);
    }
}

TEST(GeometryValues, TextFormsFollowTheCurrentCulture) {
    {
        zelkar::testing::ScopedCultureName german(u"de-DE");
        // Only the decimal separator follows the culture; the comma between fields is fixed text,
        // so both kinds appear side by side in "1,5, Y".
        EXPECT_EQ(U8(PointF({1.5f, -2}).ToString()), "{X=1,5, Y=-2}");
        EXPECT_EQ(U8(RectangleF({0.25f, 1e-5f, kInf, -kInf}).ToString()),
                  "{X=0,25,Y=1E-05,Width=\xE2\x88\x9E,Height=-\xE2\x88\x9E}");
    }
    {
        // Swedish writes U+2212 as its minus sign, in integers and exponents too.
        zelkar::testing::ScopedCultureName swedish(u"sv-SE");
        // The literal is split after \x92 because a hex escape takes in every hex digit that
        // follows and would swallow the 2.
        EXPECT_EQ(U8(Point({1, -2}).ToString()), "{X=1,Y=\xE2\x88\x92" "2}");
        EXPECT_EQ(U8(SizeF({-1.5f, 2e-9f}).ToString()), "{Width=\xE2\x88\x92" "1,5, Height=2E\xE2\x88\x92" "09}");
    }
    zelkar::testing::ScopedCultureName english(u"en-US");
    // English keeps the point as decimal separator but writes infinity as the sign U+221E, unlike
    // the invariant culture's word.
    EXPECT_EQ(U8(SizeF({1.5f, -kInf}).ToString()), "{Width=1.5, Height=-\xE2\x88\x9E}");
}
