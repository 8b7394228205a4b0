/*
 * Checks that a ClipRegion keeps two views of one clip: a region of whole pixels and the path that
 * drew it. The path lasts only while the result of a combination equals one operand's shape; after
 * that GetPath throws and the pixel region alone is valid. RectRegion builds the operands, and the
 * tests compare both views after each operation. The remaining tests send geometries and raster
 * paths through RasterPathConverter and check the verbs, fill types and flattened points that come
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/clip_region.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

using raster::IRect;
using raster::Region;

// Takes a width and a height, whereas IRect holds right and bottom edges: RectRegion(2, 2, 3, 3)
// covers IRect{2, 2, 5, 5}.
ClipRegion RectRegion(float x, float y, float w, float h) {
    GraphicsPath path;
    path.AddRectangle(x, y, w, h);
    return ClipRegion(path);
}

TEST(ClipRegion, InfiniteAndFromPath) {
    ClipRegion infinite;
    // Infinite is really a square reaching 2^22 to each side, a value that a float holds exactly,
    // so the pixel region and the path can report equal bounds.
    EXPECT_EQ(infinite.NativeRegion().Bounds(), (IRect{-4194304, -4194304, 4194304, 4194304}));
    EXPECT_FALSE(infinite.IsPathInvalid());
    EXPECT_EQ(infinite.GetPath().NativePath().Bounds(), (raster::Rect{-4194304, -4194304, 4194304, 4194304}));

    const ClipRegion r = RectRegion(0.5f, 0.25f, 3, 2);  // centres 0.5 (left edge, in), 1.5, 2.5; rows 0.5, 1.5
    // The right edge, 0.5 + 3 = 3.5, falls exactly on the next pixel centre and leaves it out, so
    // left edges are inclusive and right edges exclusive. The bottom edge at 2.25 stops short of
    // the row centre at 2.5.
    EXPECT_EQ(r.NativeRegion(), Region(IRect{0, 0, 3, 2}));
    EXPECT_EQ(r.GetPath().NativePath().GetFillType(), raster::FillType::EvenOdd);
    // Zero width is legal input and gives an empty region instead of an error.
    EXPECT_TRUE(RectRegion(3, 3, 0, 5).NativeRegion().IsEmpty());
}

TEST(ClipRegion, CombineTable) {
    struct Case {
        const char* name;
        int op;  // 0 intersect, 1 union, 2 xor, 3 exclude, 4 complement
        // Operands are x, y, width, height; the expected rectangles below are left, top, right,
        // bottom.
        RectangleF a, b;
        std::vector<IRect> want;
        // True when the result matches neither operand's shape, so no path is left to return.
        bool invalid;
    } cases[] = {
        {"intersect nested keeps the inner path", 0, {0, 0, 10, 10}, {2, 2, 3, 3}, {{2, 2, 5, 5}}, false},
        {"intersect with the outer changes nothing", 0, {2, 2, 3, 3}, {0, 0, 10, 10}, {{2, 2, 5, 5}}, false},
        {"intersect overlapping", 0, {0, 0, 10, 10}, {5, 5, 10, 10}, {{5, 5, 10, 10}}, true},
        {"union nested keeps the outer", 1, {0, 0, 10, 10}, {2, 2, 3, 3}, {{0, 0, 10, 10}}, false},
        {"union with the outer takes it", 1, {2, 2, 3, 3}, {0, 0, 10, 10}, {{0, 0, 10, 10}}, false},
        {"union disjoint", 1, {0, 0, 2, 2}, {4, 0, 2, 2}, {{0, 0, 2, 2}, {4, 0, 6, 2}}, true},
        {"xor", 2, {0, 0, 4, 2}, {2, 0, 4, 2}, {{0, 0, 2, 2}, {4, 0, 6, 2}}, true},
        {"exclude", 3, {0, 0, 4, 2}, {2, 0, 4, 2}, {{0, 0, 2, 2}}, true},
        {"complement", 4, {0, 0, 4, 2}, {2, 0, 4, 2}, {{4, 0, 6, 2}}, true},
    };
    for (const Case& c : cases) {
        // Each operation changes its left operand in place, so every case builds a new pair.
        ClipRegion a = RectRegion(c.a.X, c.a.Y, c.a.Width, c.a.Height);
        const ClipRegion b = RectRegion(c.b.X, c.b.Y, c.b.Width, c.b.Height);
        switch (c.op) {
            case 0: a.Intersect(&b); break;
            case 1: a.Union(&b); break;
            case 2: a.Xor(&b); break;
            case 3: a.Exclude(&b); break;
            // Complement is b minus a, the reverse of exclude: b spans 2 to 6, a spans 0 to 4, and
            // 4 to 6 remains.
            default: a.Complement(&b); break;
        }
        Region want;
        want.SetRects(c.want);
        EXPECT_EQ(a.NativeRegion(), want) << c.name;
        EXPECT_EQ(a.IsPathInvalid(), c.invalid) << c.name;
        if (c.invalid) {
            EXPECT_THROW(a.GetPath(), InvalidOperationException) << c.name;
        } else {
            // Drawing the kept path again must give the same pixels. The window reaches past the
            // shapes on every side, so keeping the wrong, larger operand would show up here.
            EXPECT_EQ(Rasterize(a.GetPath().NativePath(), IRect{-1, -1, 20, 20}), want) << c.name;
        }
    }
}

TEST(ClipRegion, RectangleAgainstInfiniteAndOverlap) {
    ClipRegion r = RectRegion(0, 0, 10, 10);
    ClipRegion infinite;
    // The infinite region contains r, so this is the nested case again and r keeps its own path.
    r.Intersect(&infinite);
    EXPECT_FALSE(r.IsPathInvalid());
    EXPECT_EQ(r.NativeRegion(), Region(IRect{0, 0, 10, 10}));
    const ClipRegion other = RectRegion(5, 5, 10, 10);
    ClipRegion copy = r.Clone();
    r.Intersect(&other);
    EXPECT_EQ(r.NativeRegion(), Region(IRect{5, 5, 10, 10}));
    EXPECT_THROW(r.GetPath(), InvalidOperationException);
    EXPECT_FALSE(copy.IsPathInvalid());  // clones are independent
    EXPECT_EQ(copy.NativeRegion(), Region(IRect{0, 0, 10, 10}));
    // Cloning copies the lost-path state too; it does not rebuild a path from the pixels.
    EXPECT_TRUE(r.Clone().IsPathInvalid());
    EXPECT_THROW(r.Intersect(nullptr), ArgumentNullException);
    EXPECT_THROW(r.Union(nullptr), ArgumentNullException);
    EXPECT_THROW(r.Xor(nullptr), ArgumentNullException);
    EXPECT_THROW(r.Exclude(nullptr), ArgumentNullException);
    EXPECT_THROW(r.Complement(nullptr), ArgumentNullException);
}

TEST(RasterPathConverter, GeometryToPath) {
    PathGeometry geometry;
    auto figure = std::make_unique<PathFigure>();
    // Three points give one Move and two Lines. The side back to the start comes from the Close
    // verb, not from a third Line.
    figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{{0, 0}, {4, 0}, {4, 3}}));
    figure->closed = true;
    geometry.AddFigure(std::move(figure));
    raster::Path path = RasterPathConverter::ToRasterPath(geometry);
    using V = raster::PathVerb;
    EXPECT_EQ(path.Verbs(), (std::vector<V>{V::Move, V::Line, V::Line, V::Close}));
    EXPECT_EQ(path.GetFillType(), raster::FillType::EvenOdd);

    PathGeometry curves;
    curves.fillMode = PathGeometry::kFillWinding;
    auto open = std::make_unique<PathFigure>();
    open->AddSegment(std::make_unique<BezierSegment>(PointF{0, 0}, PointF{1, 2}, PointF{3, 2}, PointF{4, 0}));
    open->AddSegment(std::make_unique<PolylineSegment>());  // empty: nothing
    // This curve starts at (5, 0) but the last one ended at (4, 0), so the converter bridges the
    // gap with a Line instead of a second Move.
    open->AddSegment(std::make_unique<BezierSegment>(PointF{5, 0}, PointF{6, 1}, PointF{7, 1}, PointF{8, 0}));
    curves.AddFigure(std::move(open));
    path = RasterPathConverter::ToRasterPath(curves);
    EXPECT_EQ(path.Verbs(), (std::vector<V>{V::Move, V::Cubic, V::Line, V::Cubic}));
    EXPECT_EQ(path.GetFillType(), raster::FillType::Winding);
}

TEST(RasterPathConverter, ContoursAndFlattening) {
    raster::Path one;
    one.AddRect({0, 0, 10, 10});
    raster::Path two = one;
    two.AddRect({20, 0, 30, 10});
    EXPECT_FALSE(RasterPathConverter::HasSeveralContours(one));
    EXPECT_TRUE(RasterPathConverter::HasSeveralContours(two));
    // Without the flag, a path of several contours yields no points at all; with it, the corners
    // of both rectangles are joined into one list, 4 + 4 = 8.
    EXPECT_TRUE(RasterPathConverter::FlattenToPoints(two, false).Count() == 0);
    EXPECT_EQ(RasterPathConverter::FlattenToPoints(two, true).Count(), 8);

    raster::Path square;
    // The point at 10.0005 lies too close to its predecessor and is dropped, which makes (10, 10)
    // the third corner. Close adds no repeated start point.
    square.MoveTo(0, 0).LineTo(10, 0).LineTo(10.0005f, 0).LineTo(10, 10).LineTo(0, 10).Close();
    const PointFList corners = RasterPathConverter::FlattenToPoints(square, false);
    ASSERT_EQ(corners.Count(), 4);
    EXPECT_EQ(corners[2], (PointF{10, 10}));

    // A circle of radius 10 from four cubic quarters.
    const float k = 10 * 0.5522847f;
    raster::Path circle;
    circle.MoveTo(10, 0)
        .CubicTo(10, k, k, 10, 0, 10)
        .CubicTo(-k, 10, -10, k, -10, 0)
        .CubicTo(-10, -k, -k, -10, 0, -10)
        .CubicTo(k, -10, 10, -k, 10, 0)
        .Close();
    // At most 64 points means about 16 steps for each quarter.
    const PointFList round = RasterPathConverter::FlattenToPoints(circle, false);
    EXPECT_GE(round.Count(), 60);
    EXPECT_LE(round.Count(), 64);
    for (int32_t i = 0; i < round.Count(); ++i) {
        // The cubic approximation itself strays from a true circle by less than 0.003 at this
        // radius, so the tolerance mainly bounds the flattening.
        EXPECT_NEAR(std::hypot(round[i].X, round[i].Y), 10, 0.05) << i;
    }

    raster::Path tiny;
    // A curve this small is not subdivided, and even its end point (1.3, 1) is left out: only the
    // start remains.
    tiny.MoveTo(1, 1).CubicTo(1.1f, 1.1f, 1.2f, 1.1f, 1.3f, 1);
    const PointFList start = RasterPathConverter::FlattenToPoints(tiny, false);
    ASSERT_EQ(start.Count(), 1);
    EXPECT_EQ(start[0], (PointF{1, 1}));
}

}  // namespace
}  // namespace zelkar::graphics
