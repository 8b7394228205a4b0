#include <gtest/gtest.h>

#include "graphics/display_list_renderer.hpp"
#include "graphics/glyph_outline_converter.hpp"

namespace zelkar::graphics {
namespace {

using P = GlyphOutlinePoint;

TEST(GlyphOutlineConverter, OnCurveContoursBecomeClosedFigures) {
    const std::vector<P> pts = {{0, 0, true, false}, {10, 0, true, false}, {10, 10, true, true},
                                {20, 20, true, false}, {30, 20, true, false}, {30, 30, true, true}};
    auto item = GlyphOutlineConverter::ToPathItem(pts, true);
    EXPECT_EQ(item->pen, nullptr);
    EXPECT_EQ(item->brush, nullptr);
    const PathGeometry& g = *item->geometry;
    EXPECT_EQ(g.fillMode, PathGeometry::kFillAlternate);
    ASSERT_EQ(g.FigureCount(), 2u);
    EXPECT_TRUE(g.FigureAt(0).closed);
    EXPECT_TRUE(g.FigureAt(1).closed);
    // First figure: move to (0, 0), lines to the others, a line back to the start; y flipped.
    ASSERT_EQ(g.FigureAt(0).SegmentCount(), 4u);
    EXPECT_EQ(g.FigureAt(0).GetEndPoint(false), (PointF{0, 0}));
    EXPECT_EQ(g.FigureAt(0).SegmentAt(2).LastPoint(), (PointF{10, -10}));
    // Later figures begin with the segment after their first point and close back to it.
    ASSERT_EQ(g.FigureAt(1).SegmentCount(), 3u);
    EXPECT_EQ(g.FigureAt(1).GetStartPoint(), (PointF{30, -20}));
    EXPECT_EQ(g.FigureAt(1).GetEndPoint(false), (PointF{20, -20}));
}

TEST(GlyphOutlineConverter, OffCurvePointsMakeQuadraticsWithImpliedMidpoints) {
    // on (0,0), off (10,0), off (20,11), on (20,20), end.
    const std::vector<P> pts = {{0, 0, true, false}, {10, 0, false, false}, {20, 11, false, false},
                                {20, 20, true, true}};
    auto item = GlyphOutlineConverter::ToPathItem(pts, false);
    const PathFigure& f = item->geometry->FigureAt(0);
    ASSERT_EQ(f.SegmentCount(), 4u);  // move, two quadratics, closing line
    auto* first = dynamic_cast<BezierSegment*>(&f.SegmentAt(1));
    auto* second = dynamic_cast<BezierSegment*>(&f.SegmentAt(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The implied midpoint of (10, 0) and (20, 11): (15, 6) with 5.5 rounded to even.
    EXPECT_EQ(first->p3, (PointF{15, 6}));
    EXPECT_EQ(second->p0, (PointF{15, 6}));
    EXPECT_EQ(second->p3, (PointF{20, 20}));
    EXPECT_FLOAT_EQ(first->p1.X, (0 + 2 * 10) / 3.0f);
    EXPECT_EQ(f.GetEndPoint(false), (PointF{0, 0}));
    EXPECT_TRUE(f.closed);
}

TEST(GlyphOutlineConverter, AContourWithoutEndFlagIsClosedToo) {
    const std::vector<P> pts = {{0, 0, true, false}, {5, 0, true, false}, {5, 5, true, false}};
    auto item = GlyphOutlineConverter::ToPathItem(pts, false);
    ASSERT_EQ(item->geometry->FigureCount(), 1u);
    EXPECT_TRUE(item->geometry->FigureAt(0).closed);
    EXPECT_EQ(item->geometry->FigureAt(0).GetEndPoint(false), (PointF{0, 0}));
    EXPECT_EQ(GlyphOutlineConverter::ToPathItem({}, false)->geometry->FigureCount(), 0u);
}

}  // namespace
}  // namespace zelkar::graphics
