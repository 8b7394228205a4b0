/*
 * Tests a 2D affine matrix that stores, beside its six elements, a kind from 0 to 7 on which its
 * point transform depends. A kind that promises more than the elements satisfy would give wrong
 * points, so the tests check kind and elements together. KindHolds states the promise of each
 * kind, General is the full formula without the kind, and Ref composes the same operations in
 * doubles. Fixed cases cover single operations, failures and changes of kind; a final random test
 * runs the matrix and Ref side by side and compares them after each step.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "util/errors.hpp"

using namespace zelkar;
using namespace zelkar::graphics;

namespace {

// Points are row vectors, so an appended operation acts after what the matrix already does and a
// prepended one acts before it.
constexpr auto kAppend = MatrixOrder::Append;
constexpr auto kPrepend = MatrixOrder::Prepend;

// What each kind relies on; the elements must always satisfy it.
::testing::AssertionResult KindHolds(const AffineMatrix& m) {
    // The kind reads as three bits: 1 for a translation, 2 for a diagonal other than one, 4 for
    // the swap elements m12 and m21. With 4 but not 2 the diagonal must be zero. The test runs one
    // way: a kind more general than the elements need also holds, and 7 promises nothing.
    const bool diagIdentity = m.m11 == 1 && m.m22 == 1;
    const bool noSwap = m.m12 == 0 && m.m21 == 0;
    const bool noDiag = m.m11 == 0 && m.m22 == 0;
    const bool noTranslation = m.dx == 0 && m.dy == 0;
    bool ok = false;
    switch (m.kind) {
        case 0: ok = diagIdentity && noSwap && noTranslation; break;
        case 1: ok = diagIdentity && noSwap; break;
        case 2: ok = noSwap && noTranslation; break;
        case 3: ok = noSwap; break;
        case 4: ok = noDiag && noTranslation; break;
        case 5: ok = noDiag; break;
        case 6: ok = noTranslation; break;
        case 7: ok = true; break;
        default: ok = false;
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kind " << m.kind << " does not hold for [" << m.m11 << ", " << m.m12
                                         << ", " << m.m21 << ", " << m.m22 << ", " << m.dx << ", " << m.dy << "]";
}

// This stays in float like the matrix itself, because its results are compared for exact equality.
PointF General(const AffineMatrix& m, float x, float y) {
    return {x * m.m11 + y * m.m21 + m.dx, x * m.m12 + y * m.m22 + m.dy};
}

// A reference affine map in doubles, row-vector convention: [a b 0; c d 0; e f 1].
struct Ref {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    static Ref Of(const AffineMatrix& m) { return {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}; }
    // this x n
    Ref Times(const Ref& n) const {
        // The result applies this map first and n second. The translation e, f therefore passes
        // through n before n's own translation is added.
        return {a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d, e * n.a + f * n.c + n.e,
                e * n.b + f * n.d + n.f};
    }
    static Ref Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Ref Translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static Ref Rotate(double degrees) {
        double s = std::sin(degrees * M_PI / 180), c = std::cos(degrees * M_PI / 180);
        const double q = std::fmod(degrees, 90.0);
        // The sine of 180 degrees comes out as a tiny non-zero number, because pi is rounded.
        // Rounding at multiples of 90 makes the elements exactly 0, 1 or -1, to match the exact
        // turns of the matrix.
        if (q == 0) {  // exact quarter turns
            s = std::round(s);
            c = std::round(c);
        }
        return {c, s, -s, c, 0, 0};
    }
};

void Apply(Ref& r, const Ref& n, MatrixOrder order) { r = order == kAppend ? r.Times(n) : n.Times(r); }

::testing::AssertionResult Near(const AffineMatrix& m, const Ref& r) {
    const double got[6] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
    const double want[6] = {r.a, r.b, r.c, r.d, r.e, r.f};
    for (int i = 0; i < 6; ++i) {
        // The tolerance is absolute near zero and relative for large values: 0.001 when 0 is
        // expected, about 0.041 when 40 is. Long chains in float need that slack against the
        // double reference.
        if (std::fabs(got[i] - want[i]) > 1e-3 * (1 + std::fabs(want[i]))) {
            return ::testing::AssertionFailure() << "element " << i << " is " << got[i] << ", expected " << want[i];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(AffineMatrix, NewMatrixIsIdentityOfKindZero) {
    AffineMatrix m;
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(m.kind, 0);
    EXPECT_TRUE(AffineMatrix::IsIdentityOrNull(nullptr));
    EXPECT_EQ(m.ToString(), u"[1, 0, 0, 1, 0, 0]");
}

TEST(AffineMatrix, UpdateKindClassifiesElements) {
    struct Case {
        std::array<float, 6> e;
        int32_t kind;
    };
    // The elements are in the order m11, m12, m21, m22, dx, dy. A zero diagonal counts as a swap
    // when m12 or m21 is set; with all six at zero the kind is 2, since the diagonal is not one
    // and there is no swap.
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, 0}, {{1, 0, 0, 1, 3, 0}, 1}, {{2, 0, 0, 1, 0, 0}, 2}, {{2, 0, 0, 1, 0, -1}, 3},
        {{0, 1, -1, 0, 0, 0}, 4}, {{0, 1, 0, 0, 1, 1}, 5}, {{1, 1, 0, 1, 0, 0}, 6}, {{0, 0, 1, 2, 0, 4}, 7},
        {{0, 0, 0, 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        const AffineMatrix m(c.e[0], c.e[1], c.e[2], c.e[3], c.e[4], c.e[5]);
        EXPECT_EQ(m.kind, c.kind);
    }
}

TEST(AffineMatrix, QuarterTurnAppendUsesSwapKindAndMatchesGeneralFormula) {
    AffineMatrix m;
    m.Rotate(kAppend, 90);
    // The turn must set the diagonal to exact zeros. A cosine left at about 1e-8 would break what
    // kind 4 promises, and the exact comparisons below would fail.
    EXPECT_EQ(m.kind, 4);
    const PointF p = m.TransformPoint(1, 0);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 1);
    for (float x : {-3.f, 0.f, 7.5f}) {
        for (float y : {-2.f, 0.f, 11.f}) {
            EXPECT_EQ(m.TransformPoint(x, y), General(m, x, y));
        }
    }
}

TEST(AffineMatrix, ExactTurnsAndTrigonometricTurns) {
    AffineMatrix full;
    full.Rotate(kAppend, 360);  // cos is exactly 1: nothing changes
    EXPECT_TRUE(full.IsIdentity());
    EXPECT_EQ(full.kind, 0);

    AffineMatrix back;
    back.Rotate(kAppend, 30);
    // Sine and cosine of 30 degrees are rounded, so turning back gives the identity just
    // approximately. The kind still has to fit whatever elements remain.
    back.Rotate(kAppend, -30);
    EXPECT_NEAR(back.m11, 1, 1e-6);
    EXPECT_NEAR(back.m12, 0, 1e-6);
    EXPECT_NEAR(back.m21, 0, 1e-6);
    EXPECT_NEAR(back.m22, 1, 1e-6);
    EXPECT_TRUE(KindHolds(back));

    AffineMatrix half;
    half.Translate(kAppend, 1, 2);
    // The turn acts after the shift, so the origin goes to (1, 2) and then to (-1, -2). Kind 3 is
    // 2 for the diagonal of -1 plus 1 for the translation.
    half.Rotate(kAppend, 180);  // all six negated
    EXPECT_EQ(half.TransformPoint(0, 0), (PointF{-1, -2}));
    EXPECT_EQ(half.kind, 3);

    AffineMatrix halfPre;
    halfPre.Translate(kAppend, 1, 2);
    // Prepended, the turn acts before the shift: (1, 1) goes to (-1, -1) and then to (0, 1).
    halfPre.RotatePrepend(180);  // translation unchanged
    EXPECT_EQ(halfPre.TransformPoint(1, 1), (PointF{0, 1}));
    EXPECT_EQ(halfPre.kind, 3);

    AffineMatrix quarterPre;
    quarterPre.Scale(kAppend, 2, 3);
    // The point (1, 0) is turned to (0, -1) first and then scaled by 2 and 3, which gives (0, -3).
    quarterPre.RotatePrepend(-90);
    EXPECT_EQ(quarterPre.kind, 4);
    EXPECT_EQ(quarterPre.TransformPoint(1, 0), (PointF{0, -3}));
    EXPECT_TRUE(KindHolds(quarterPre));
}

TEST(AffineMatrix, RotateAtTurnsAboutThePoint) {
    AffineMatrix m;
    // Relative to the centre, (20, 10) is (10, 0). The turn makes it (0, 10), and adding the
    // centre back gives (10, 20).
    m.RotateAt(90, 10, 10);
    EXPECT_EQ(m.TransformPoint(20, 10), (PointF{10, 20}));
    EXPECT_EQ(m.TransformPoint(10, 10), (PointF{10, 10}));
}

TEST(AffineMatrix, InvertedUndoesAndSingularFails) {
    AffineMatrix m;
    m.Scale(kAppend, 2, 4);
    m.Translate(kAppend, 10, 20);
    EXPECT_DOUBLE_EQ(m.GetDeterminant(), 8);
    const AffineMatrix inv = m.Inverted();
    // The inverse takes the shift off first and then divides: (30 - 10) / 2 = 10 and (100 - 20) /
    // 4 = 20.
    EXPECT_EQ(inv.TransformPoint(30, 100), (PointF{10, 20}));
    EXPECT_TRUE(KindHolds(inv));

    AffineMatrix singular;
    // A scale of zero makes the determinant zero, so there is no inverse and the call must throw
    // instead of returning infinities.
    singular.Scale(kAppend, 0, 1);
    EXPECT_THROW(singular.Inverted(), InvalidOperationException);
}

TEST(AffineMatrix, EqualityIgnoresKindAndHashFoldsZeros) {
    AffineMatrix scaled;
    scaled.Scale(kAppend, 1, 1);
    EXPECT_EQ(scaled.kind, 2);  // more general than needed, never less
    AffineMatrix identity;
    EXPECT_TRUE(scaled.Equals(&identity));
    EXPECT_TRUE(AffineMatrix::AreEqual(&scaled, &identity));
    EXPECT_TRUE(AffineMatrix::AreEqual(nullptr, nullptr));
    EXPECT_FALSE(AffineMatrix::AreEqual(&identity, nullptr));
    EXPECT_FALSE(identity.Equals(nullptr));

    // The literal pins the hash itself, so a change to the way it is computed shows up here.
    EXPECT_EQ(identity.GetHashCode(), 560749507);
    // Negative zero compares equal to zero, so matrices that differ just in the sign of a zero are
    // equal and must share a hash code. The two NaN matrices below differ in their bits and must
    // share one too.
    const AffineMatrix negZero(1, -0.0f, -0.0f, 1, -0.0f, 0);
    EXPECT_EQ(negZero.GetHashCode(), identity.GetHashCode());
    const AffineMatrix nan1(1, 0, 0, 1, std::nanf(""), 0);
    const AffineMatrix nan2(1, 0, 0, 1, -std::nanf("1"), 0);
    EXPECT_EQ(nan1.GetHashCode(), nan2.GetHashCode());
}

TEST(AffineMatrix, TransformBoundsMapsOnlyTwoCorners) {
    AffineMatrix m;
    m.Rotate(kAppend, 90);
    // At a quarter turn two opposite corners are enough for the box. The mapped corner has a
    // negative X, so the result has to be put in order: X is the smaller value, -20, and the width
    // 20 is positive.
    const RectangleF r = m.TransformBounds(0, 0, 10, 20);
    // (0, 0) -> (0, 0) and (10, 20) -> (-20, 10).
    EXPECT_EQ(r, (RectangleF{-20, 0, 20, 10}));
}

TEST(AffineMatrix, PointRangeAndPointList) {
    AffineMatrix m;
    m.Translate(kAppend, 1, 1);
    std::vector<PointF> pts{{0, 0}, {1, 1}, {2, 2}};
    // A count beyond the end is cut to the points that exist, so points 1 and 2 move and point 0
    // stays. A start at the end or a negative count does nothing, but a negative start throws.
    m.TransformPointRange(pts, 1, 100);
    EXPECT_EQ(pts, (std::vector<PointF>{{0, 0}, {2, 2}, {3, 3}}));
    m.TransformPointRange(pts, 3, 1);  // start at the end: nothing
    m.TransformPointRange(pts, 0, -1);
    EXPECT_EQ(pts[0], (PointF{0, 0}));
    EXPECT_THROW(m.TransformPointRange(pts, -1, 1), IndexOutOfRangeException);
    m.TransformPoints(pts);
    EXPECT_EQ(pts[0], (PointF{1, 1}));

    AffineMatrix bad;
    // The field can be set from outside. TransformPoint picks its formula by it and must throw on
    // a value outside 0 to 7.
    bad.kind = 8;
    EXPECT_THROW(bad.TransformPoint(0, 0), InvalidOperationException);
}

TEST(AffineMatrix, RectangleMappings) {
    // The scale is 50 / 10 = 5 across and 40 / 20 = 2 down, so (10, 20) goes to (100 + 50, 100 +
    // 40). A source width or height of zero would mean dividing by zero and is rejected.
    const AffineMatrix m = AffineMatrix::FromRectToRect(0, 0, 10, 20, 100, 100, 50, 40);
    EXPECT_EQ(m.TransformPoint(0, 0), (PointF{100, 100}));
    EXPECT_EQ(m.TransformPoint(10, 20), (PointF{150, 140}));
    EXPECT_TRUE(KindHolds(m));
    EXPECT_THROW(AffineMatrix::FromRectToRect(0, 0, 0, 20, 0, 0, 1, 1), ArgumentException);
    EXPECT_THROW(AffineMatrix::FromRectToRect(0, 0, 10, 0, 0, 0, 1, 1), ArgumentException);

    // The three points are the images of the top left, top right and bottom left corners, in that
    // order. The fourth corner follows from them, as the map is affine.
    const std::vector<PointF> para{{10, 10}, {30, 15}, {5, 40}};
    const AffineMatrix p = AffineMatrix::FromRectToParallelogram(&para, 2, 4, 8, 6);
    const std::pair<PointF, PointF> corners[] = {{{2, 4}, para[0]}, {{10, 4}, para[1]}, {{2, 10}, para[2]}};
    for (const auto& [from, to] : corners) {
        const PointF got = p.TransformPoint(from);
        EXPECT_NEAR(got.X, to.X, 1e-4);
        EXPECT_NEAR(got.Y, to.Y, 1e-4);
    }
    EXPECT_EQ(p.kind, 7);
    EXPECT_THROW(AffineMatrix::FromRectToParallelogram(nullptr, 0, 0, 1, 1), ArgumentNullException);
    const std::vector<PointF> two{{0, 0}, {1, 1}};
    // EXPECT_THROW with ArgumentException would also accept a class derived from it. The handlers
    // are tried in order, so the narrower one stands first to tell a wrong point count from a null
    // list.
    try {
        AffineMatrix::FromRectToParallelogram(&two, 0, 0, 1, 1);
        FAIL() << "expected an argument failure";
    } catch (const ArgumentNullException&) {
        FAIL() << "not an argument-null failure";
    } catch (const ArgumentException&) {
    }
}

TEST(AffineMatrix, ComposingKindRules) {
    // Prepended scale of a swap that removes the swap leaves a scale kind.
    AffineMatrix swap;
    swap.Rotate(kAppend, 90);
    swap.ScalePrepend(0, 0);
    EXPECT_EQ(swap.kind, 2);
    EXPECT_TRUE(KindHolds(swap));

    // A prepended scale back to a unit diagonal drops the scale bit.
    AffineMatrix s;
    s.Scale(kAppend, 2, 0.5f);
    // The factors are powers of two, so 2 * 0.5 is exactly 1 and the diagonal can be recognised as
    // one.
    s.ScalePrepend(0.5f, 2);
    EXPECT_EQ(s.kind, 0);

    // Translation prepended to cancel the translation clears its bit.
    AffineMatrix t;
    t.Scale(kAppend, 2, 2);
    t.Translate(kAppend, 4, 4);
    // The prepended shift passes through the scale, so -2 becomes -4 and cancels the 4 exactly.
    t.TranslatePrepend(-2, -2);
    EXPECT_EQ(t.kind, 2);

    // An appended swap turns a scale into a swap kind, and a swap back into a scale.
    AffineMatrix n(0, 2, 3, 0, 0, 0);
    ASSERT_EQ(n.kind, 4);
    AffineMatrix a;
    a.Scale(kAppend, 5, 7);
    // Row by row, 5 * 2 = 10 goes to m12 and 7 * 3 = 21 to m21, while the diagonal becomes zero.
    // The elements would fit kind 4, but the bits are joined, and 6 still holds.
    a.Multiply(n, kAppend);
    EXPECT_EQ(a.kind, 6);  // 2 + 4
    EXPECT_EQ(a.TransformPoint(1, 1), (PointF{21, 10}));
    // The second swap brings the diagonal back, as 10 * 3 = 30 and 21 * 2 = 42. The test asks that
    // the kind holds and leaves its exact value open.
    a.Multiply(n, kAppend);
    EXPECT_TRUE(KindHolds(a));

    // An identity takes the other's elements and kind when prepending.
    AffineMatrix id;
    const AffineMatrix g(1, 2, 3, 4, 5, 6);
    id.MultiplyPrepend(g);
    EXPECT_TRUE(id.Equals(&g));
    EXPECT_EQ(id.kind, 7);
}

// Random chains of every composing operation in both orders: the kind always
// holds, the kind's point transform equals the general formula exactly, and
// the elements follow the composition order of a double-precision reference.
TEST(AffineMatrix, RandomChainsKeepKindInvariantAndComposeInOrder) {
    // The fixed seed repeats the same chains on each run. The distributions are left to the
    // standard library, so another library may draw other chains.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_int_distribution<int> pick(0, 99);
    auto scaleFactor = [&]() -> float {
        // One, zero and minus one get a share of their own, because they are the values at which
        // bits of the kind can change. The other factors lie between 0.5 and 2 in size, so that
        // products neither vanish nor explode.
        const int k = pick(rng);
        if (k < 15) return 1;
        if (k < 20) return 0;
        if (k < 25) return -1;
        const float v = 0.5f + 1.5f * std::fabs(unit(rng));
        return unit(rng) < 0 ? -v : v;
    };
    // A quarter of the offsets are zero. The others are multiples of 0.25 from -10 to 10, which a
    // float holds exactly.
    auto offset = [&]() -> float { return pick(rng) < 25 ? 0.0f : std::round(unit(rng) * 40) / 4; };
    auto angle = [&]() -> float {
        static const float special[] = {0, 90, -90, 180, -180, 270, -270, 360, 45, -30};
        const int k = pick(rng);
        // Eight of the ten listed angles are multiples of 90, so the exact turns come up often.
        // Free angles up to 400 degrees either way cover the rest.
        if (k < 60) return special[k % 10];
        return unit(rng) * 400;
    };
    auto orderOf = [&]() { return pick(rng) < 50 ? kAppend : kPrepend; };
    auto randomMatrix = [&](int depth) {
        AffineMatrix n;
        for (int i = 0; i < depth; ++i) {
            switch (pick(rng) % 3) {
                case 0: n.Scale(orderOf(), scaleFactor(), scaleFactor()); break;
                case 1: n.Translate(orderOf(), offset(), offset()); break;
                default: n.Rotate(orderOf(), angle()); break;
            }
        }
        return n;
    };

    int kindsSeen[8] = {};
    for (int chain = 0; chain < 3000; ++chain) {
        AffineMatrix m;
        Ref ref;
        const int length = 1 + pick(rng) % 10;
        for (int step = 0; step < length; ++step) {
            const MatrixOrder order = orderOf();
            switch (pick(rng) % 5) {
                case 0: {
                    // Each call draws a new number, so the values are stored once and given to
                    // both the matrix and the reference.
                    const float sx = scaleFactor(), sy = scaleFactor();
                    m.Scale(order, sx, sy);
                    Apply(ref, Ref::Scale(sx, sy), order);
                    break;
                }
                case 1: {
                    const float tx = offset(), ty = offset();
                    m.Translate(order, tx, ty);
                    Apply(ref, Ref::Translate(tx, ty), order);
                    break;
                }
                case 2: {
                    const float deg = angle();
                    m.Rotate(order, deg);
                    Apply(ref, Ref::Rotate(deg), order);
                    break;
                }
                case 3: {
                    // A depth of zero leaves the identity, so multiplying by it is covered too.
                    // The reference takes n's elements as they are, which keeps n's own rounding
                    // out of the comparison.
                    const AffineMatrix n = randomMatrix(pick(rng) % 4);
                    ASSERT_TRUE(KindHolds(n));
                    m.Multiply(n, order);
                    Apply(ref, Ref::Of(n), order);
                    break;
                }
                default: {
                    const float deg = angle(), cx = offset(), cy = offset();
                    m.RotateAt(deg, cx, cy);
                    // RotateAt takes no order and is expected to prepend, so the drawn order is
                    // not used here. The reference moves the centre to the origin, turns and moves
                    // it back.
                    Apply(ref, Ref::Translate(-cx, -cy).Times(Ref::Rotate(deg)).Times(Ref::Translate(cx, cy)),
                          kPrepend);
                    break;
                }
            }
            // The checks run after each step and stop at the first failure, so the message points
            // to the operation that broke the rule. Passing this one also proves that the kind is
            // a valid index for kindsSeen.
            ASSERT_TRUE(KindHolds(m)) << "chain " << chain << " step " << step;
            ASSERT_TRUE(Near(m, ref)) << "chain " << chain << " step " << step;
            ++kindsSeen[m.kind];
            for (int i = 0; i < 4; ++i) {
                const float x = std::round(unit(rng) * 200) / 8, y = std::round(unit(rng) * 200) / 8;
                const PointF fast = m.TransformPoint(x, y);
                const PointF slow = General(m, x, y);
                // Exact equality is right here: the terms a kind may leave out are products with
                // zero, added zeros or factors of one, and none of them changes a finite result.
                ASSERT_EQ(fast.X, slow.X) << "kind " << m.kind;
                ASSERT_EQ(fast.Y, slow.Y) << "kind " << m.kind;
            }
        }
    }
    // Without this check a kind that never came up would pass untested.
    for (int k = 0; k < 8; ++k) EXPECT_GT(kindsSeen[k], 0) << "kind " << k << " never reached";
}
