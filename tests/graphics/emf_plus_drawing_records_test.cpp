// EMF+ drawing records of shapes: rectangles in both point forms, polygons,
// lines and their caps, ellipses, pies, arcs, curves, regions and paths.

#include <gtest/gtest.h>

#include "emf_plus_builders.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::EmfPlusHarness;
using testing::Fields;
using testing::LeavesOf;
using testing::PointList;

constexpr uint32_t kVersion = 0xDBC01002;
constexpr uint32_t kRed = 0xFFFF0000;

RectangleF Bounds(const PathItem& item) { return BoundsAccumulator::GetBounds(item.geometry.get(), false, 0); }

// A pen object under id 1, with an arrow at the end when asked.
void DefinePen(EmfPlusHarness& h, bool arrow = false) {
    h.Define(1, 2, arrow ? testing::PenData(2, 0xFF000000, 0x04, Fields().I32(0x14)) : testing::PenData(2, 0xFF000000));
}

TEST(EmfPlusShapes, RectanglesInBothForms) {
    EmfPlusHarness h;
    // 16-bit rectangles: 8 bytes each.
    h.Play(0x400A, 0xC000, Fields().U32(kRed).U32(2).I16(0).I16(0).I16(5).I16(5).I16(10).I16(0).I16(5).I16(5));
    // Float rectangles: 16 bytes each.
    h.Play(0x400A, 0x8000, Fields().U32(kRed).U32(1).F32(1.5f).F32(0).F32(2).F32(2));
    auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->geometry->FigureCount(), 2u);
    EXPECT_EQ(Bounds(*items[0]), (RectangleF{0, 0, 15, 5}));
    EXPECT_EQ(Bounds(*items[1]), (RectangleF{1.5f, 0, 2, 2}));
    // A brush object instead of a colour; an id without one draws nothing.
    h.Define(3, 1, testing::SolidBrushData(0xFF00FF00));
    h.Play(0x400A, 0, Fields().U32(3).U32(1).F32(0).F32(0).F32(1).F32(1));
    h.Play(0x400A, 0, Fields().U32(4).U32(1).F32(0).F32(0).F32(1).F32(1));
    items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[2]->brush).GetColor().Value(), 0xFF00FF00u);
    // DrawRects with a pen; a missing pen draws nothing.
    DefinePen(h);
    h.Play(0x400B, 1, Fields().U32(1).F32(0).F32(0).F32(4).F32(4));
    h.Play(0x400B, 2, Fields().U32(1).F32(0).F32(0).F32(4).F32(4));
    items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_NE(items[3]->pen, nullptr);
    EXPECT_EQ(items[3]->brush, nullptr);
}

TEST(EmfPlusShapes, PolygonsLinesAndCaps) {
    EmfPlusHarness h;
    DefinePen(h, true);
    const std::vector<PointF> zigzag{{0, 0}, {20, 0}, {20, 20}};
    h.Play(0x400C, 0x8000, Fields().U32(kRed).Raw(PointList(zigzag).Data()));    // FillPolygon
    h.Play(0x400D, 0x2001, PointList(zigzag));                                   // DrawLines, closed
    h.Play(0x400D, 0x0001, PointList(zigzag));                                   // DrawLines, open: arrow
    h.Play(0x4012, 0x0001, Fields().F32(0).F32(90).F32(0).F32(0).F32(20).F32(20));  // DrawArc: no caps
    const auto& children = h.Root().Children();
    auto items = LeavesOf<PathItem>(h.Root());
    EXPECT_TRUE(items[0]->geometry->FigureAt(0).closed);
    EXPECT_TRUE(items[1]->geometry->FigureAt(0).closed);
    // The open line becomes a group of the trimmed line and its arrowhead.
    ASSERT_FALSE(children.empty());
    const auto& transformGroup =
        dynamic_cast<GroupItem&>(*dynamic_cast<GroupItem&>(*children.back()).Children().back());
    const auto& drawn = transformGroup.Children();
    ASSERT_EQ(drawn.size(), 4u);
    auto* capped = dynamic_cast<GroupItem*>(drawn[2].get());
    ASSERT_NE(capped, nullptr);
    EXPECT_GE(capped->Children().size(), 2u);
    EXPECT_NE(dynamic_cast<PathItem*>(drawn[3].get()), nullptr);
}

TEST(EmfPlusShapes, EllipsesPiesAndArcs) {
    EmfPlusHarness h;
    DefinePen(h);
    h.Play(0x400E, 0xC000, Fields().U32(kRed).I16(0).I16(0).I16(10).I16(20));         // FillEllipse, 16-bit
    h.Play(0x4010, 0x8000, Fields().U32(kRed).F32(0).F32(90).F32(0).F32(0).F32(10).F32(10));  // FillPie
    h.Play(0x4011, 1, Fields().F32(0).F32(90).F32(0).F32(0).F32(10).F32(10));            // DrawPie
    h.Play(0x400F, 1, Fields().F32(0).F32(0).F32(4).F32(4));                              // DrawEllipse
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 4u);
    const RectangleF ellipse = Bounds(*items[0]);
    EXPECT_NEAR(ellipse.Y, 0, 1e-4);
    EXPECT_NEAR(ellipse.Width, 10, 1e-4);
    EXPECT_NEAR(ellipse.Height, 20, 1e-4);
    // The pie: a quarter of the ellipse, then the line from the centre.
    const RectangleF pie = Bounds(*items[1]);
    EXPECT_NEAR(pie.X, 5, 1e-4);
    EXPECT_NEAR(pie.Width, 5, 1e-4);
    EXPECT_NE(items[2]->pen, nullptr);
}

TEST(EmfPlusShapes, CurvesAndBeziers) {
    EmfPlusHarness h;
    DefinePen(h);
    // A figure-eight: winding fills its crossing, alternate leaves it.
    const std::vector<PointF> eight{{0, 0}, {40, 40}, {40, 0}, {0, 40}};
    h.Play(0x4016, 0xA000, Fields().U32(kRed).F32(0.5f).Raw(PointList(eight).Data()));
    h.Play(0x4016, 0x8000, Fields().U32(kRed).F32(0.5f).Raw(PointList(eight).Data()));
    h.Play(0x4017, 1, Fields().F32(0.5f).Raw(PointList(eight).Data()));
    auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->geometry->fillMode, PathGeometry::kFillWinding);
    EXPECT_EQ(items[1]->geometry->fillMode, PathGeometry::kFillAlternate);
    // The closed curve comes back to its first point.
    EXPECT_EQ(items[2]->geometry->FigureAt(0).GetEndPoint(false), (PointF{0, 0}));

    // DrawCurve: segments from the offset; counts are checked in 64 bits.
    auto curve = [](int32_t offset, int32_t segments, int32_t count) {
        Fields f;
        f.F32(0.5f).I32(offset).I32(segments).I32(count);
        for (int32_t i = 0; i < count; ++i) f.F32(static_cast<float>(10 * i)).F32(static_cast<float>(i % 2));
        return f;
    };
    h.Play(0x4018, 1, curve(1, 2, 4));
    items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 4u);
    const PathFigure& figure = items[3]->geometry->FigureAt(0);
    EXPECT_EQ(figure.GetStartPoint(), (PointF{10, 1}));
    EXPECT_EQ(figure.GetEndPoint(false), (PointF{30, 1}));
    for (const auto& [offset, segments] : std::vector<std::pair<int32_t, int32_t>>{
             {3, 1}, {-1, 2}, {1, -1}, {0x7FFFFFFF, 0x7FFFFFFF}, {-0x7FFFFFFF, 0x7FFFFFFF}}) {
        h.Play(0x4018, 1, curve(offset, segments, 4));
    }
    EXPECT_EQ(LeavesOf<PathItem>(h.Root()).size(), 4u);

    // DrawBeziers: one open figure of cubic segments.
    h.Play(0x4019, 1, PointList({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}}));
    items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 5u);
    EXPECT_FALSE(items[4]->geometry->FigureAt(0).closed);
    EXPECT_EQ(items[4]->geometry->FigureAt(0).GetEndPoint(false), (PointF{6, 0}));
}

TEST(EmfPlusShapes, RegionsAndPaths) {
    EmfPlusHarness h;
    DefinePen(h, true);
    h.Define(2, 4, Fields().U32(kVersion).U32(1).U32(0x10000000).F32(1).F32(2).F32(3).F32(4));
    h.Define(3, 3, testing::PathData({{0, 0}, {10, 0}, {10, 10}}, {0, 1, 1}));
    h.Play(0x4013, 0x8002, Fields().U32(kRed));         // FillRegion
    h.Play(0x4014, 0x8003, Fields().U32(kRed));         // FillPath
    h.Play(0x4015, 0x0003, Fields().U32(1));            // DrawPath with the arrow pen
    h.Play(0x4015, 0x0009, Fields().U32(1));            // no path under 9
    h.Play(0x4015, 0x0003, Fields().U32(5));            // no pen under 5
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(Bounds(*items[0]), (RectangleF{1, 2, 3, 4}));
    EXPECT_EQ(Bounds(*items[1]), (RectangleF{0, 0, 10, 10}));
    // The path in the table is not changed by the trimming of a copy.
    EXPECT_EQ(dynamic_cast<PolylineSegment&>(h.Objects().Get<PathGeometry>(3)->FigureAt(0).SegmentAt(0)).points.back(),
              (PointF{10, 10}));
    EXPECT_THROW(h.Play(0x4013, 0x8003, Fields().U32(kRed)), InvalidCastException);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
