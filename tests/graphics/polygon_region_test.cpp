/*
 * Checks a region type that holds polygons of integer points, 10000 to the device unit, next to a
 * log of the operations that built it. Tests construct regions from rectangles or paths, combine
 * or transform them, and then look at exact points, log entries or covered area. Area is measured
 * independently of the region through Clipper, so a result may list its points in another order
 * and still pass. Rect, BoundsOf and CoveredArea convert between device units and scaled points
 * for the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "graphics/metafile/polygon_region.hpp"

namespace zelkar::graphics::metafile {
namespace {

using P = RegionPoint;

// Coordinates stay scaled and keep their order. The order matters, since the winding direction
// decides what the non-zero rule fills.
ClipperLib::Paths ToPaths(const RegionPolygons& polygons) {
    ClipperLib::Paths paths;
    for (const RegionPolygon& polygon : polygons) {
        ClipperLib::Path& path = paths.emplace_back();
        for (const RegionPoint& p : polygon) path.emplace_back(p.X, p.Y);
    }
    return paths;
}

// Area covered by the polygons under a fill rule, in square device units.
double CoveredArea(const RegionPolygons& polygons, ClipperLib::PolyFillType fill) {
    ClipperLib::Paths simple;
    // Overlaps have to be resolved under the fill rule before summing, or doubly covered ground
    // would count twice. Afterwards holes wind against their outlines, so their signed areas
    // subtract.
    ClipperLib::SimplifyPolygons(ToPaths(polygons), simple, fill);
    double area = 0;
    for (const ClipperLib::Path& path : simple) area += ClipperLib::Area(path);
    // The divisor is 10000 squared: a 10 by 10 box spans 100000 by 100000 points, or 1e10, which
    // gives 100. The absolute value removes the effect of the overall orientation.
    return std::fabs(area) / 1e8;
}

double Area(const PolygonRegion& region) { return CoveredArea(region.Polygons(), ClipperLib::pftNonZero); }

// Edges in whole device units. The defaulted comparison is what std::find and EXPECT_EQ use.
struct Box {
    int64_t l, t, r, b;
    friend bool operator==(const Box&, const Box&) = default;
};

// gtest finds this by argument-dependent lookup when it prints a mismatch, so it has to stay in
// the namespace of Box.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.l << ", " << b.t << ")-(" << b.r << ", " << b.b << ")";
}

// Bounds in device units of one polygon.
Box BoundsOf(const RegionPolygon& polygon) {
    // The limits start inverted so that the first point replaces all four. A polygon without
    // points would return them unchanged.
    Box box{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
            std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};
    for (const RegionPoint& p : polygon) {
        // Integer division drops fractions, 15000 becoming 1, so this suits only shapes whose
        // edges lie on whole units.
        box.l = std::min(box.l, p.X / 10000);
        box.t = std::min(box.t, p.Y / 10000);
        box.r = std::max(box.r, p.X / 10000);
        box.b = std::max(box.b, p.Y / 10000);
    }
    return box;
}

// Takes the right and bottom edges where FromRectangle takes width and height: Rect(5, 5, 20, 20)
// is 15 units wide.
PolygonRegion Rect(float l, float t, float r, float b) { return PolygonRegion::FromRectangle(l, t, r - l, b - t); }

TEST(PolygonRegion, ConstructorsHoldScaledPoints) {
    const PolygonRegion r = PolygonRegion::FromRectangle(0.5f, 0.25f, 1, 1);
    ASSERT_EQ(r.Polygons().size(), 1u);
    // Fractions of a unit survive: 0.5 becomes 5000 and the right edge 0.5 + 1 becomes 15000. The
    // polygon repeats its first point at the end, which makes five points.
    EXPECT_EQ(r.Polygons()[0],
              (RegionPolygon{P{5000, 2500}, P{15000, 2500}, P{15000, 12500}, P{5000, 12500}, P{5000, 2500}}));
    ASSERT_EQ(r.Log().size(), 1u);
    EXPECT_EQ(r.Log()[0]->operandKind, RegionOperandKind::kRectangle);
    EXPECT_EQ(r.Log()[0]->operation, RegionClipType::kConstruct);
    EXPECT_EQ(r.Log()[0]->rectangle, (RectangleF{0.5f, 0.25f, 1, 1}));

    const PolygonRegion infinite;
    ASSERT_EQ(infinite.Polygons().size(), 1u);
    // -4194304 times 10000 no longer fits in 32 bits, so the points need 64-bit coordinates.
    EXPECT_EQ(infinite.Polygons()[0][0], (P{-41943040000, -41943040000}));
    EXPECT_EQ(infinite.Polygons()[0][2], (P{83886080000, 83886080000}));
    EXPECT_EQ(infinite.Log()[0]->operandKind, RegionOperandKind::kInfinite);
    const auto arrays = infinite.ToPointArrays();
    ASSERT_EQ(arrays.size(), 1u);
    ASSERT_EQ(arrays[0].size(), 6u);
    // ToPointArrays divides the scale out again and ends the array on its first point.
    EXPECT_EQ(arrays[0].front(), (PointF{-4194304, -4194304}));
    EXPECT_EQ(arrays[0][2], (PointF{8388608, 8388608}));
    EXPECT_EQ(arrays[0].back(), arrays[0].front());

    PolygonRegion empty = Rect(1, 2, 3, 4);
    // Adds a second log entry, so the check below can show that MakeEmpty cuts the log back to
    // one.
    empty.UnionRectangle(5, 5, 1, 1);
    empty.MakeEmpty();
    ASSERT_EQ(empty.Polygons().size(), 1u);
    // An emptied region still holds one polygon, collapsed onto the origin. Polygons().empty() is
    // therefore not a test for emptiness; the area is.
    EXPECT_EQ(empty.Polygons()[0], RegionPolygon(5, P{0, 0}));
    ASSERT_EQ(empty.Log().size(), 1u);
    EXPECT_EQ(empty.Log()[0]->operandKind, RegionOperandKind::kEmpty);
    EXPECT_EQ(Area(empty), 0);
}

TEST(PolygonRegion, ScalingRoundsHalfAwayFromZeroInFloat) {
    struct Case {
        float coordinate;
        int64_t want;
    } cases[] = {
        {0.00025f, 3},  // float product 2.5
        {0.00045f, 5},  // 4.5: not ties to even
        {-0.00045f, -5},
        {0.25005f, 2501},
        {1.00005f, 10000},  // the float product is 10000.499
        {0.1f, 1000},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, PolygonRegion::kCoordinateLimit},
        {-std::numeric_limits<float>::infinity(), -PolygonRegion::kCoordinateLimit},
    };
    // Halves move away from zero on both sides, 4.5 to 5 and -4.5 to -5. NaN gives 0, and values
    // out of range, infinities included, are clamped to the limit with their sign.
    for (const Case& c : cases) EXPECT_EQ(PolygonRegion::ScaleRounded(c.coordinate), c.want) << c.coordinate;
}

TEST(PolygonRegion, FromPathTruncatesAndKeepsEveryPoint) {
    raster::Path path;
    path.MoveTo(1.7f, -2.9f).LineTo(10.9f, 0).CubicTo(12, 1, 12, 5, 10, 6).Close();
    const PolygonRegion r = PolygonRegion::FromPath(path);
    ASSERT_EQ(r.Polygons().size(), 1u);
    // Coordinates are cut to whole units before scaling, so 1.7 gives 10000 and -2.9 gives -20000,
    // unlike rectangles, which keep fractions. The curve is not flattened: its two control points
    // and its end point become plain vertices. Closing adds no point, which leaves 1 + 1 + 3 = 5.
    EXPECT_EQ(r.Polygons()[0], (RegionPolygon{P{10000, -20000}, P{100000, 0}, P{120000, 10000}, P{120000, 50000},
                                              P{100000, 60000}}));
    ASSERT_EQ(r.Log().size(), 1u);
    EXPECT_EQ(r.Log()[0]->operandKind, RegionOperandKind::kPathOrRegion);
    ASSERT_TRUE(r.Log()[0]->path.has_value());
    // The log keeps the path as it was given, without the truncation applied to the polygons.
    EXPECT_EQ(*r.Log()[0]->path, path);

    // An empty path gives no polygons at all, while MakeEmpty leaves one degenerate polygon.
    EXPECT_TRUE(PolygonRegion::FromPath(raster::Path{}).Polygons().empty());
}

// Separate figures must not be joined into one polygon: that would cover
// the ground between them.
TEST(PolygonRegion, FromPathKeepsFiguresApart) {
    raster::Path path;
    path.AddRect(raster::Rect::FromXYWH(0, 0, 10, 10));
    path.AddRect(raster::Rect::FromXYWH(20, 0, 10, 10));
    PolygonRegion r = PolygonRegion::FromPath(path);
    EXPECT_EQ(r.Polygons().size(), 2u);
    // Intersecting with the infinite region keeps the covered ground but sends the polygons
    // through clipping, so both forms are checked.
    r.Intersect(PolygonRegion());
    EXPECT_DOUBLE_EQ(Area(r), 200);
    EXPECT_EQ(r.Polygons().size(), 2u);
}

TEST(PolygonRegion, TransformTruncatesTowardZero) {
    PolygonRegion r = PolygonRegion::FromRectangle(1, 1, 1, 1);
    r.Transform(raster::Matrix::Scale(1.5f, 1.5f));
    // 10000 times 1.5 is 15000, and the far corner at 2 units becomes 30000.
    EXPECT_EQ(r.Polygons()[0][0], (P{15000, 15000}));
    EXPECT_EQ(r.Polygons()[0][2], (P{30000, 30000}));

    PolygonRegion t = PolygonRegion::FromRectangle(1, 1, 1, 1);
    // The shift is half a scaled step: 10000.5 is cut to 10000, where ScaleRounded would have gone
    // up.
    t.Transform(raster::Matrix::Translate(0.00005f, 0));
    EXPECT_EQ(t.Polygons()[0][0], (P{10000, 10000}));

    PolygonRegion n = PolygonRegion::FromRectangle(-1, -1, 1, 1);
    n.Transform(raster::Matrix::Translate(-0.00005f, 0));
    EXPECT_EQ(n.Polygons()[0][0], (P{-10000, -10000}));  // toward zero, not down

    PolygonRegion skew = PolygonRegion::FromRectangle(2, 3, 1, 1);
    skew.Transform(raster::Matrix::Make(0, 1, 10, 1, 0, 20));  // swaps the axes, then moves
    // The new x is 3 + 10 = 13 and the new y is 2 + 20 = 22. The translation has to be scaled
    // along with the points, or it would move them by only 10 and 20 steps.
    EXPECT_EQ(skew.Polygons()[0][0], (P{130000, 220000}));
    EXPECT_EQ(r.Log().size(), 1u);  // the log does not change
}

TEST(PolygonRegion, CombineTable) {
    enum Op { kIntersect, kUnion, kExclude, kXor, kComplement };
    struct Case {
        const char* name;
        Op op;
        Box a, b;
        // Net area in square device units. Overlapping unions subtract the shared part, 100 + 100
        // - 25 = 175, and the hole case gives 100 - 4 = 96.
        double area;
        std::vector<Box> polygons;  // bounds of each resulting polygon; empty: not checked unless area is 0
    } cases[] = {
        {"intersect overlapping", kIntersect, {0, 0, 10, 10}, {5, 5, 20, 20}, 25, {{5, 5, 10, 10}}},
        {"intersect disjoint", kIntersect, {0, 0, 10, 10}, {20, 20, 30, 30}, 0, {}},
        {"intersect touching", kIntersect, {0, 0, 10, 10}, {10, 0, 20, 10}, 0, {}},
        {"intersect nested", kIntersect, {0, 0, 10, 10}, {2, 2, 4, 4}, 4, {{2, 2, 4, 4}}},
        {"union touching merges", kUnion, {0, 0, 10, 10}, {10, 0, 20, 10}, 200, {{0, 0, 20, 10}}},
        {"union disjoint", kUnion, {0, 0, 10, 10}, {20, 0, 30, 10}, 200, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"union overlapping", kUnion, {0, 0, 10, 10}, {5, 5, 15, 15}, 175, {{0, 0, 15, 15}}},
        {"exclude right half", kExclude, {0, 0, 10, 10}, {5, 0, 10, 10}, 50, {{0, 0, 5, 10}}},
        {"exclude all", kExclude, {0, 0, 10, 10}, {-5, -5, 15, 15}, 0, {}},
        {"exclude hole", kExclude, {0, 0, 10, 10}, {4, 4, 6, 6}, 96, {}},
        {"xor overlapping", kXor, {0, 0, 10, 10}, {5, 0, 15, 10}, 100, {}},
        {"xor equal", kXor, {0, 0, 10, 10}, {0, 0, 10, 10}, 0, {}},
        {"complement", kComplement, {0, 0, 10, 10}, {0, 0, 20, 10}, 100, {{10, 0, 20, 10}}},
        {"complement inside", kComplement, {0, 0, 20, 10}, {0, 0, 10, 10}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonRegion a = Rect(c.a.l, c.a.t, c.a.r, c.a.b);
        const PolygonRegion b = Rect(c.b.l, c.b.t, c.b.r, c.b.b);
        switch (c.op) {
            case kIntersect: a.Intersect(b); break;
            case kUnion: a.Union(b); break;
            case kExclude: a.Exclude(b); break;
            case kXor: a.Xor(b); break;
            // Complement is Exclude with the roles swapped: it keeps the part of b outside a. With
            // a 10 wide inside b 20 wide, the right half from 10 to 20 remains.
            case kComplement: a.Complement(b); break;
        }
        EXPECT_DOUBLE_EQ(Area(a), c.area);
        // Zero area must mean no polygons, so touching boxes may not leave a sliver along their
        // shared edge.
        if (c.area == 0) {
            EXPECT_TRUE(a.Polygons().empty());
        }
        if (!c.polygons.empty()) {
            // The count is compared first and the bounds are then searched for, because the order
            // of the resulting polygons is not part of the contract.
            ASSERT_EQ(a.Polygons().size(), c.polygons.size());
            std::vector<Box> got;
            for (const RegionPolygon& p : a.Polygons()) got.push_back(BoundsOf(p));
            for (const Box& want : c.polygons) EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want;
        }
        // The operand is only read.
        EXPECT_EQ(b.Polygons().size(), 1u);
        EXPECT_EQ(b.Log().size(), 1u);
    }
}

TEST(PolygonRegion, CombinationsAreLogged) {
    PolygonRegion r = Rect(0, 0, 10, 10);
    const PolygonRegion other = Rect(5, 5, 20, 20);
    r.Union(other);
    r.IntersectRectangle(0, 0, 8, 8);
    ASSERT_EQ(r.Log().size(), 3u);
    EXPECT_EQ(r.Log()[1]->operandKind, RegionOperandKind::kPathOrRegion);
    EXPECT_EQ(r.Log()[1]->operation, RegionClipType::kUnion);
    // A region operand is logged by its polygons, while a rectangle operand is logged as the
    // rectangle itself.
    EXPECT_EQ(r.Log()[1]->polygons, other.Polygons());
    EXPECT_EQ(r.Log()[2]->operandKind, RegionOperandKind::kRectangle);
    EXPECT_EQ(r.Log()[2]->operation, RegionClipType::kIntersection);
    EXPECT_EQ(r.Log()[2]->rectangle, (RectangleF{0, 0, 8, 8}));
    EXPECT_DOUBLE_EQ(Area(r), 64);  // the first rectangle covers all of it

    // A clone has its own polygons and shares the entries.
    PolygonRegion clone = r.Clone();
    // Both logs point at the same entry object, so changing an entry in place would show up in the
    // original and the clone.
    EXPECT_EQ(clone.Log()[2].get(), r.Log()[2].get());
    // Clone and original cover the same ground, so nothing remains of the clone. Its log grows to
    // 4 while the original stays at 3, which shows that the lists themselves are separate.
    clone.Exclude(r);
    EXPECT_TRUE(clone.Polygons().empty());
    EXPECT_DOUBLE_EQ(Area(r), 64);
    EXPECT_EQ(r.Log().size(), 3u);
    EXPECT_EQ(clone.Log().size(), 4u);

    // Complement leaves this region's log alone.
    PolygonRegion c = Rect(0, 0, 10, 10);
    c.Complement(Rect(0, 0, 20, 10));
    EXPECT_EQ(c.Log().size(), 1u);
}

TEST(PolygonRegion, CombinedWithItself) {
    struct Case {
        const char* name;
        void (PolygonRegion::*op)(const PolygonRegion&);
        double area;
    } cases[] = {
        {"intersect", &PolygonRegion::Intersect, 100},
        {"union", &PolygonRegion::Union, 100},
        {"exclude", &PolygonRegion::Exclude, 0},
        {"xor", &PolygonRegion::Xor, 0},
        {"complement", &PolygonRegion::Complement, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The region is both target and operand. An operation that replaced its polygons before it
        // had finished reading the operand would give a wrong area, such as 0 instead of 100 for
        // intersect.
        PolygonRegion r = Rect(0, 0, 10, 10);
        (r.*c.op)(r);
        EXPECT_DOUBLE_EQ(Area(r), c.area);
    }
}

TEST(PolygonRegion, EmptyRegions) {
    PolygonRegion empty = Rect(1, 1, 2, 2);
    empty.MakeEmpty();
    empty.UnionRectangle(2, 3, 4, 5);
    // The collapsed polygon left by MakeEmpty disappears in the union, so only the new rectangle
    // remains, from (2, 3) to (2 + 4, 3 + 5).
    ASSERT_EQ(empty.Polygons().size(), 1u);
    EXPECT_EQ(BoundsOf(empty.Polygons()[0]), (Box{2, 3, 6, 8}));
    EXPECT_DOUBLE_EQ(Area(empty), 20);

    // A rectangle of no area adds and removes nothing.
    PolygonRegion r = Rect(0, 0, 10, 10);
    r.UnionRectangle(3, 3, 0, 5);
    EXPECT_DOUBLE_EQ(Area(r), 100);
    r.Exclude(PolygonRegion::FromRectangle(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(Area(r), 100);
    r.IntersectRectangle(5, 5, 0, 0);
    EXPECT_TRUE(r.Polygons().empty());
    EXPECT_TRUE(r.ToPointArrays().empty());

    // A region without polygons combines like any other.
    r.Union(Rect(0, 0, 1, 1));
    EXPECT_DOUBLE_EQ(Area(r), 1);
    PolygonRegion none = Rect(0, 0, 1, 1);
    // Excluding a region from itself is used here to get one with no polygons.
    none.Exclude(none);
    PolygonRegion big = Rect(0, 0, 4, 4);
    big.Exclude(none);
    EXPECT_DOUBLE_EQ(Area(big), 16);
    // The operand minus nothing is the whole operand, 4 by 4.
    none.Complement(big);
    EXPECT_DOUBLE_EQ(Area(none), 16);
}

// Regions cover their polygons under the non-zero rule; the combined
// polygons do not overlap, so an even-odd drawing of them shows the same area.
TEST(PolygonRegion, NonZeroFillAndEvenOddDrawing) {
    raster::Path star;  // a pentagram whose centre is wound twice
    const float cx = 50, cy = 50, radius = 40;
    // Steps of 144 degrees visit every second corner of a pentagon, starting at the top, so the
    // edges cross and wind twice around the centre.
    for (int i = 0; i < 5; ++i) {
        const double a = (-90 + i * 144) * 3.14159265358979 / 180;
        const float x = cx + radius * static_cast<float>(std::cos(a));
        const float y = cy + radius * static_cast<float>(std::sin(a));
        if (i == 0) star.MoveTo(x, y); else star.LineTo(x, y);
    }
    star.Close();
    PolygonRegion r = PolygonRegion::FromPath(star);
    const double nonZero = CoveredArea(r.Polygons(), ClipperLib::pftNonZero);
    const double evenOdd = CoveredArea(r.Polygons(), ClipperLib::pftEvenOdd);
    // The centre pentagon is about 555 square units at radius 40. The margin of 500 leaves room
    // for the corners being cut to whole units.
    ASSERT_GT(nonZero, evenOdd + 500);  // the centre pentagon

    r.Intersect(PolygonRegion());
    EXPECT_NEAR(CoveredArea(r.Polygons(), ClipperLib::pftNonZero), nonZero, 1e-6);
    // Clipping has removed the double winding, so even-odd now fills the centre too and matches
    // the non-zero area measured before.
    EXPECT_NEAR(CoveredArea(r.Polygons(), ClipperLib::pftEvenOdd), nonZero, 1e-6);

    // Two rectangles of opposite winding in one path: a ring after
    // normalising, drawn the same under both rules.
    raster::Path ring;
    ring.MoveTo(0, 0).LineTo(30, 0).LineTo(30, 30).LineTo(0, 30).Close();
    // This figure runs against the outer one, so the windings inside it cancel to 0 and the
    // non-zero rule leaves a hole.
    ring.MoveTo(10, 10).LineTo(10, 20).LineTo(20, 20).LineTo(20, 10).Close();
    PolygonRegion ringRegion = PolygonRegion::FromPath(ring);
    // The distant 1 by 1 square makes the ring go through clipping without touching it, and
    // accounts for the + 1 in the expected area.
    ringRegion.Union(Rect(100, 100, 101, 101));
    EXPECT_DOUBLE_EQ(CoveredArea(ringRegion.Polygons(), ClipperLib::pftEvenOdd), 900 - 100 + 1);
    EXPECT_DOUBLE_EQ(Area(ringRegion), 801);
}

TEST(PolygonRegion, UnionOfManyRectanglesMatchesOneByOne) {
    const std::vector<RectangleF> rects = {
        {0, 0, 10, 10}, {5, 5, 10, 10}, {30, 0, 5, 5}, {-10, -10, 3, 40}, {12, 12, 0, 4}, {31, 1, 2, 2}, {0, 0, 10, 10},
    };
    PolygonRegion one = PolygonRegion::FromRectangle(0, 0, 0, 0);
    for (const RectangleF& r : rects) one.UnionRectangle(r.X, r.Y, r.Width, r.Height);
    PolygonRegion all = PolygonRegion::FromRectangle(0, 0, 0, 0);
    all.UnionRectangles(rects);
    EXPECT_DOUBLE_EQ(Area(all), Area(one));
    // The terms are the first two boxes less their 5 by 5 overlap, the 5 by 5 box and the 3 by 40
    // strip, 320 in all. The zero-width, nested and repeated rectangles add nothing.
    EXPECT_DOUBLE_EQ(Area(all), 100 + 100 - 25 + 25 + 120);
    EXPECT_EQ(all.Polygons().size(), one.Polygons().size());
    // The batch call has to log just as the loop does, even though it may combine the rectangles
    // in one step.
    ASSERT_EQ(all.Log().size(), one.Log().size());
    EXPECT_EQ(all.Log().back()->operation, RegionClipType::kUnion);
    EXPECT_EQ(all.Log().back()->rectangle, rects.back());
    PolygonRegion none = PolygonRegion::FromRectangle(1, 1, 1, 1);
    // An empty list leaves both the log and the polygons as they were.
    none.UnionRectangles({});
    EXPECT_EQ(none.Log().size(), 1u);
    EXPECT_DOUBLE_EQ(Area(none), 1);
}

TEST(PolygonRegion, ExtremeCoordinatesDoNotFail) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PolygonRegion r;
    r.IntersectRectangle(nan, nan, 10, 10);  // NaN gives 0
    r.UnionRectangle(-inf, -inf, inf, inf);
    // Both corners lie far outside the range, so they are clamped on construction.
    r.Xor(PolygonRegion::FromRectangle(-1e30f, -1e30f, 2e30f, 2e30f));
    // Scaling by 1e30 pushes points past the limit again, so Transform has to clamp as well as the
    // constructors.
    r.Transform(raster::Matrix::Scale(1e30f, 1e30f));
    raster::Path path;
    path.MoveTo(1e20f, -1e20f).LineTo(inf, 0).LineTo(0, nan).Close();
    r.Exclude(PolygonRegion::FromPath(path));
    for (const RegionPolygon& p : r.Polygons()) {
        for (const RegionPoint& q : p) {
            // The shape itself is left open; the rule is that points stay within the limit after
            // each step, because Clipper throws on coordinates outside its range.
            EXPECT_LE(std::abs(q.X), PolygonRegion::kCoordinateLimit);
            EXPECT_LE(std::abs(q.Y), PolygonRegion::kCoordinateLimit);
        }
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
