/*
 * Checks the geometry layer of the rasteriser: paths and the walk over their segments, length
 * measurement along contours, pixel regions with their set operations, and matrices. Small shapes
 * are held against values that can be worked out by hand, while random regions are held against
 * pixel sets combined by plain boolean rules. Paths are the common input, read directly, through
 * PathMeasure, or turned into regions by SetPath under a clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "platform/raster/raster.hpp"

namespace zelkar::raster {
namespace {

// Spells a path as one letter per segment, using the verb's number as an index into the letters.
// The letters must therefore stay in the numeric order of the verbs, or the expected strings no
// longer match.
std::string Verbs(const Path& p, bool forceClose) {
    std::string s;
    p.Iterate(forceClose, [&](const Path::Segment& seg) { s += "MLQCZ"[int(seg.verb)]; });
    return s;
}

TEST(RasterPath, BuildingIteratingAndBounds) {
    Path p;
    p.MoveTo(1, 2).LineTo(5, 2).QuadTo(6, 8, 1, 4);
    p.MoveTo(10, 10).CubicTo(11, -3, 12, 0, 13, 10).Close();
    p.LineTo(20, 20);  // continues from the last contour's start
    EXPECT_EQ(Verbs(p, false), "MLQMCLZML");  // a close draws its line back
    // Forcing gives both open contours an extra LZ, the first after its Q and the last after its
    // L; the contour that was closed explicitly stays as it was.
    EXPECT_EQ(Verbs(p, true), "MLQLZMCLZMLLZ");
    // The top of -3 is a control point of the cubic that the curve itself does not reach, so the
    // bounds enclose control points, not the tight curve.
    EXPECT_EQ(p.Bounds(), (Rect{1, -3, 20, 20}));
    // The line of a forced close runs from the last point back to the start.
    std::vector<Path::Segment> segs;
    p.Iterate(true, [&](const Path::Segment& s) { segs.push_back(s); });
    EXPECT_EQ(segs[3].pts[0], (Point{1, 4}));
    EXPECT_EQ(segs[3].pts[1], (Point{1, 2}));
    EXPECT_EQ(segs[2].pts[0], (Point{5, 2}));  // segments carry the current point first

    Path moved = p.Transformed(Matrix::Make(2, 0, 1, 0, -1, 0));
    // The matrix maps x to 2x + 1 and y to -y: x from 1..20 becomes 3..41, and y from -3..20
    // becomes -20..3, with top and bottom swapped back into order.
    EXPECT_EQ(moved.Bounds(), (Rect{3, -20, 41, 3}));
    EXPECT_EQ(moved.GetFillType(), FillType::Winding);
    Path empty;
    EXPECT_TRUE(empty.Bounds().IsEmpty());
    EXPECT_EQ(Verbs(empty, true), "");
}

TEST(RasterPath, MeasureGivesLengthPositionAndTangent) {
    Path p;
    p.MoveTo(0, 0).LineTo(10, 0).LineTo(10, 5);
    PathMeasure open(p, false);
    EXPECT_FLOAT_EQ(open.Length(), 15);
    Point pos, tan;
    // Distance 12 uses up the first line's 10 and goes 2 into the second, which runs along +y.
    ASSERT_TRUE(open.GetPosTan(12, &pos, &tan));
    EXPECT_NEAR(pos.x, 10, 1e-5);
    EXPECT_NEAR(pos.y, 2, 1e-5);
    EXPECT_NEAR(tan.x, 0, 1e-6);
    EXPECT_NEAR(tan.y, 1, 1e-6);
    ASSERT_TRUE(open.GetPosTan(-4, &pos, &tan));  // clamped to the start
    EXPECT_EQ(pos, (Point{0, 0}));
    EXPECT_FALSE(open.IsClosed());

    PathMeasure closed(p, true);
    // Closing adds the line from (10, 5) back to (0, 0), whose length is sqrt(100 + 25).
    EXPECT_NEAR(closed.Length(), 15 + std::sqrt(125.0), 1e-4);
    EXPECT_TRUE(closed.IsClosed());

    // A circle of radius 10 from four cubics: length close to 2 pi r.
    Path circle;
    // The usual control distance for a quarter circle as a cubic, about 0.5523 times the radius.
    const float k = 5.5228475f;
    circle.MoveTo(10, 0).CubicTo(10, k, k, 10, 0, 10).CubicTo(-k, 10, -10, k, -10, 0);
    circle.CubicTo(-10, -k, -k, -10, 0, -10).CubicTo(k, -10, 10, -k, 10, 0).Close();
    PathMeasure round(circle, false);
    EXPECT_NEAR(round.Length(), 2 * M_PI * 10, 0.05);
    // The contour starts at (10, 0) and heads towards +y, so a quarter of the way round it is at
    // (0, 10), moving towards -x.
    ASSERT_TRUE(round.GetPosTan(round.Length() / 4, &pos, &tan));
    EXPECT_NEAR(pos.x, 0, 0.05);
    EXPECT_NEAR(pos.y, 10, 0.05);
    EXPECT_NEAR(tan.x, -1, 0.01);

    // Contours without length are skipped; NextContour walks the rest.
    Path two;
    two.MoveTo(0, 0).LineTo(0, 0).MoveTo(0, 0).LineTo(3, 4).MoveTo(1, 1).LineTo(1, 3);
    PathMeasure m(two, false);
    EXPECT_FLOAT_EQ(m.Length(), 5);
    EXPECT_TRUE(m.NextContour());
    EXPECT_FLOAT_EQ(m.Length(), 2);
    EXPECT_FALSE(m.NextContour());
    // Once the contours run out, or if there were none, even distance 0 has no position.
    EXPECT_FALSE(m.GetPosTan(0, &pos, &tan));
    EXPECT_FALSE(PathMeasure(Path(), false).GetPosTan(0, &pos, &tan));
}

// Brute force: the pixel set of the region.
std::set<std::pair<int, int>> PixelsOf(const Region& r, int w, int h) {
    std::set<std::pair<int, int>> s;
    // The scan starts at -2 because the random shapes reach that far; w and h are exclusive ends.
    for (int y = -2; y < h; ++y) {
        for (int x = -2; x < w; ++x) {
            if (r.Contains(x, y)) s.insert({x, y});
        }
    }
    return s;
}

TEST(RasterRegion, OperationsMatchPixelSets) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-2, 20);
    const RegionOp ops[] = {RegionOp::Difference, RegionOp::Intersect, RegionOp::Union,
                            RegionOp::Xor, RegionOp::ReverseDifference, RegionOp::Replace};
    for (int round = 0; round < 30; ++round) {
        auto randomRegion = [&] {
            std::vector<IRect> rects;
            for (int i = 0; i < 3; ++i) {
                int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
                // Sorting each pair keeps the edges in order; two equal draws make an empty
                // rectangle, so that input is met as well.
                rects.push_back({std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)});
            }
            Region r;
            r.SetRects(rects);
            return r;
        };
        // One region from rectangles, one from a random triangle.
        const Region a = randomRegion();
        Path tri;
        tri.MoveTo(coord(rng) + 0.3f, coord(rng) + 0.1f).LineTo(coord(rng) + 0.7f, coord(rng) + 0.2f);
        tri.LineTo(coord(rng) + 0.4f, coord(rng) + 0.9f).Close();
        Region b;
        // The clip covers exactly the square that PixelsOf scans, and the triangle's corners stay
        // below 21, so the clip cuts nothing off.
        b.SetPath(tri, Region(IRect{-2, -2, 22, 22}));
        const auto pa = PixelsOf(a, 22, 22), pb = PixelsOf(b, 22, 22);
        for (RegionOp op : ops) {
            Region r = a;
            // Op works in place, with r as the left operand and b as the right, hence a fresh copy
            // of a for each operation.
            const bool nonEmpty = r.Op(b, op);
            std::set<std::pair<int, int>> expect;
            for (int y = -2; y < 22; ++y) {
                for (int x = -2; x < 22; ++x) {
                    const bool ia = pa.count({x, y}) > 0, ib = pb.count({x, y}) > 0;
                    bool in = false;
                    switch (op) {
                        case RegionOp::Difference: in = ia && !ib; break;
                        case RegionOp::Intersect: in = ia && ib; break;
                        case RegionOp::Union: in = ia || ib; break;
                        case RegionOp::Xor: in = ia != ib; break;
                        case RegionOp::ReverseDifference: in = ib && !ia; break;
                        case RegionOp::Replace: in = ib; break;
                    }
                    if (in) expect.insert({x, y});
                }
            }
            EXPECT_EQ(PixelsOf(r, 22, 22), expect) << "round " << round << " op " << int(op);
            EXPECT_EQ(nonEmpty, !expect.empty());
        }
        // Containment against the pixel sets.
        bool aHasB = !pa.empty() && !pb.empty();
        for (auto& p : pb) aHasB = aHasB && pa.count(p);
        EXPECT_EQ(a.Contains(b), aHasB);
    }
}

TEST(RasterRegion, PathsWithinAClipAndFillTypes) {
    // Two overlapping squares drawn in the same direction: winding fills the
    // overlap, even-odd leaves it out; the inverse types fill the rest of the clip.
    Path p;
    p.AddRect({0, 0, 4, 4}).AddRect({2, 2, 6, 6});
    const Region clip(IRect{-1, -1, 7, 7});
    struct Case {
        FillType fill;
        bool overlap, outside;
    };
    for (Case k : {Case{FillType::Winding, true, false}, Case{FillType::EvenOdd, false, false},
                   Case{FillType::InverseWinding, false, true}, Case{FillType::InverseEvenOdd, true, true}}) {
        p.SetFillType(k.fill);
        Region r;
        r.SetPath(p, clip);
        // (3, 3) lies in both squares, (1, 1) in the first only, and (-1, 6) in neither but still
        // within the clip. (7, 0) is just past the clip's exclusive right edge, so even the
        // inverse types must leave it out.
        EXPECT_EQ(r.Contains(3, 3), k.overlap) << int(k.fill);
        EXPECT_EQ(r.Contains(1, 1), !k.outside) << int(k.fill);
        EXPECT_EQ(r.Contains(-1, 6), k.outside) << int(k.fill);
        EXPECT_FALSE(r.Contains(7, 0));
    }
    // The infinite clip rectangle is handled in bands, not row by row.
    Path huge;
    huge.AddRect({-4194304, -4194304, 4194304, 4194304});
    Region big;
    EXPECT_TRUE(big.SetPath(huge, Region(IRect{-4194304, -4194304, 4194304, 4194304})));
    // The bands must also merge again into a single rectangle.
    EXPECT_TRUE(big.IsRect());
    EXPECT_EQ(big.Bounds(), (IRect{-4194304, -4194304, 4194304, 4194304}));
    // Empty bounds, empty path and non-finite paths give empty regions.
    Region e;
    EXPECT_FALSE(e.SetPath(Path(), clip));
    Path bad;
    bad.MoveTo(0, 0).LineTo(NAN, 3).LineTo(4, 4).Close();
    EXPECT_FALSE(e.SetPath(bad, clip));
    EXPECT_FALSE(Region().Contains(Region(IRect{0, 0, 1, 1})));
    EXPECT_FALSE(Region(IRect{0, 0, 1, 1}).Contains(Region()));
}

TEST(RasterMatrix, ProductAndInverse) {
    const Matrix a = Matrix::Make(2, 0, 10, 0, 4, 20);
    Matrix inv;
    ASSERT_TRUE(a.Invert(&inv));
    const Point p = inv.Map({30, 100});
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 20);
    // Scales of 2 and 4 have exact binary inverses, so rounding does not disturb the product.
    EXPECT_TRUE((a * inv).IsIdentity());
    // a * b maps through b first.
    const Point q = (Matrix::Translate(1, 0) * Matrix::Scale(3, 3)).Map({1, 1});
    EXPECT_EQ(q, (Point{4, 3}));
    // A zero scale flattens the plane onto a line, which cannot be undone.
    EXPECT_FALSE(Matrix::Scale(0, 1).Invert(&inv));
}

}  // namespace
}  // namespace zelkar::raster
