/*
 * Pins down how curved geometry becomes polylines and how the two ends of an open line get their
 * cap shapes. The line-end tests build an item and a cap record and pass both to two separate
 * steps. LineCapBuilder appends the shapes to a caller's list, while ArrowLineTrimmer returns an
 * item whose line stops inside the arrowhead. Both steps must agree on the end point and on the
 * direction there, so several tests check the shape and the trimmed line from one record. Expected
 * coordinates are worked out by hand and compared with small tolerances, as the sizes are not
 * exact in float.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/curve_flattener.hpp"
#include "graphics/curve_math.hpp"
#include "graphics/line_caps.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {
namespace {

const ArgbColor kBlack = ArgbColor::FromArgb(0xFF000000u);

// The cast is unchecked, so the segment must be known to be a polyline. The result refers into the
// geometry, which has to outlive it; the callers keep the flattened item or the shape list in a
// local variable for that reason.
const std::vector<PointF>& PointsOf(const PathGeometry& g, size_t figure = 0, size_t segment = 0) {
    return static_cast<PolylineSegment&>(g.FigureAt(figure).SegmentAt(segment)).points;
}

// ---- Flattening

TEST(CurveFlattener, PolylinesKeepTheirPointsLessCoincidentOnes) {
    PathGeometry g;
    g.fillMode = PathGeometry::kFillWinding;
    auto f = std::make_unique<PathFigure>();
    // The first two points are 0.0005 apart and count as one. The later of the two survives, so
    // the expected list starts at 0.0005 and not at 0.
    f->AddPolyline(std::vector<PointF>{{0, 0}, {0.0005f, 0}, {10, 0}}, 3);
    // A second polyline in the same figure is joined to the first: two segments go in and one
    // segment with four points comes out.
    f->AddPolyline(std::vector<PointF>{{10, 10}, {20, 10}}, 2);
    f->closed = true;
    g.AddFigure(std::move(f));
    g.AddFigure(std::make_unique<PathFigure>());
    auto flat = CurveFlattener::Flatten(g);
    EXPECT_EQ(flat->fillMode, PathGeometry::kFillWinding);
    ASSERT_EQ(flat->FigureCount(), 2u);
    EXPECT_TRUE(flat->FigureAt(0).closed);
    ASSERT_EQ(flat->FigureAt(0).SegmentCount(), 1u);
    EXPECT_EQ(PointsOf(*flat), (std::vector<PointF>{{0.0005f, 0}, {10, 0}, {10, 10}, {20, 10}}));
    ASSERT_EQ(flat->FigureAt(1).SegmentCount(), 1u);  // an empty polyline for an empty figure
    EXPECT_TRUE(PointsOf(*flat, 1).empty());
}

TEST(CurveFlattener, StraightCubicsGiveTheirEndsCurvedOnesBendDensely) {
    std::vector<PointF> straight;
    // Both control points lie on the chord, so the two ends describe the curve completely and no
    // point between them is needed.
    CurveFlattener::SampleBezier(BezierSegment({0, 0}, {10, 10}, {20, 20}, {30, 30}), straight);
    EXPECT_EQ(straight, (std::vector<PointF>{{0, 0}, {30, 30}}));

    // A quarter circle of radius 100.
    const float k = 55.228475f;
    // The control arms are 0.55228475 times the radius, the usual cubic approximation of a quarter
    // circle. Its radius is off by less than 0.03 at 100, which leaves room within the 0.05
    // allowed below.
    const BezierSegment quarter({100, 0}, {100, k}, {k, 100}, {0, 100});
    std::vector<PointF> pts;
    CurveFlattener::SampleBezier(quarter, pts);
    ASSERT_GE(pts.size(), 7u);
    EXPECT_EQ(pts.front(), (PointF{100, 0}));
    EXPECT_EQ(pts.back(), (PointF{0, 100}));
    for (const PointF& p : pts) EXPECT_NEAR(std::hypot(p.X, p.Y), 100, 0.05);

    // Items keep pen and brush, not clip or matrix.
    PathGeometry g;
    auto f = std::make_unique<PathFigure>();
    f->AddSegment(std::make_unique<BezierSegment>(quarter));
    g.AddFigure(std::move(f));
    // The item shares ownership of its geometry, and g lives on the stack, so the item is given a
    // copy on the heap.
    PathItem item(std::shared_ptr<PathGeometry>(g.Clone()), std::make_shared<Pen>(), std::make_shared<SolidBrush>(kBlack));
    // A matrix that doubles everything would show in the points if flattening applied it. The last
    // check expects the same points as direct sampling, so the coordinates stay untransformed.
    item.matrix = AffineMatrix(2, 0, 0, 2, 0, 0);
    auto flat = CurveFlattener::FlattenItem(item);
    EXPECT_EQ(flat->pen, item.pen);
    EXPECT_EQ(flat->brush, item.brush);
    EXPECT_FALSE(flat->matrix.has_value());
    EXPECT_EQ(PointsOf(*flat->geometry), pts);
}

// ---- Line ends

std::shared_ptr<PathItem> Line(std::vector<PointF> pts, float penWidth = 1) {
    auto g = std::make_shared<PathGeometry>();
    // The figure is left open because closed figures get no caps. The item has a pen and no brush,
    // which lets the tests see that a filled cap takes its brush from the pen.
    g->AddFigure(PathFigure::FromPoints(pts, static_cast<int32_t>(pts.size()), false));
    return std::make_shared<PathItem>(g, Pen::FromBrush(std::make_shared<SolidBrush>(kBlack), penWidth), nullptr);
}

// Sets the kind at one end and leaves the other at its default, which draws nothing. The cap width
// goes into the record and is independent of the pen width given to the line.
LineCapRecord EndKind(int32_t kind, float width, bool atStart = false) {
    LineCapRecord r;
    (atStart ? r.start : r.end).arrowheadKind = kind;
    r.capWidth = width;
    return r;
}

TEST(LineCaps, NoKindsNoShapes) {
    std::vector<std::shared_ptr<DrawingItem>> out;
    LineCapBuilder::AddCapShapes(out, *Line({{0, 0}, {100, 0}}), LineCapRecord{});
    EXPECT_TRUE(out.empty());
}

// For cap width 4 the triangle is 7.8 long and 7.8 wide: the base lies at 100 - 7.8 = 92.2 and
// reaches 3.9 to each side. Point 1 is the tip, points 0 and 2 are the base corners.
TEST(LineCaps, ArrowheadAtTheEndAndTheLineTrimmedIntoIt) {
    auto line = Line({{0, 0}, {100, 0}});
    const LineCapRecord record = EndKind(LineEndKind::kTriangle, 4);
    std::vector<std::shared_ptr<DrawingItem>> out;
    LineCapBuilder::AddCapShapes(out, *line, record);
    ASSERT_EQ(out.size(), 1u);
    auto shape = std::dynamic_pointer_cast<PathItem>(out[0]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->pen, nullptr);
    EXPECT_EQ(shape->brush, line->pen->brush);
    EXPECT_TRUE(shape->geometry->FigureAt(0).closed);
    const auto& tri = PointsOf(*shape->geometry);
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_NEAR(tri[0].X, 92.2, 1e-4);
    EXPECT_NEAR(tri[0].Y, -3.9, 1e-4);
    EXPECT_NEAR(tri[1].X, 100, 1e-4);
    EXPECT_NEAR(tri[1].Y, 0, 1e-4);
    EXPECT_NEAR(tri[2].X, 92.2, 1e-4);
    EXPECT_NEAR(tri[2].Y, 3.9, 1e-4);

    auto trimmed = ArrowLineTrimmer::TrimForCaps(line, &record);
    EXPECT_EQ(trimmed->pen, line->pen);
    const auto& pts = PointsOf(*trimmed->geometry);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0], (PointF{0, 0}));
    // The line is cut back by half the arrowhead's length, 100 - 3.9 = 96.1, so its blunt end is
    // hidden inside the triangle and does not stick out at the tip.
    EXPECT_NEAR(pts[1].X, 96.1, 1e-4);
    // Without a record the very same item comes back; the comparison is of pointers, not of
    // contents.
    EXPECT_EQ(ArrowLineTrimmer::TrimForCaps(line, nullptr), line);
}

TEST(LineCaps, SmallCapWidthsStillGetAVisibleShape) {
    auto line = Line({{0, 0}, {0, 50}});
    const LineCapRecord record = EndKind(LineEndKind::kTriangle, 1, true);
    std::vector<std::shared_ptr<DrawingItem>> out;
    LineCapBuilder::AddCapShapes(out, *line, record);
    ASSERT_EQ(out.size(), 1u);
    const auto& tri = PointsOf(*std::static_pointer_cast<PathItem>(out[0])->geometry);
    // At the start of a downward line the tip is at (0, 0) and the base 3 x 1.3 below.
    EXPECT_NEAR(tri[1].X, 0, 1e-4);
    EXPECT_NEAR(tri[1].Y, 0, 1e-4);
    EXPECT_NEAR(tri[0].Y, 3.9, 1e-4);
    EXPECT_NEAR(std::fabs(tri[0].X - tri[2].X), 3.9, 1e-4);
    auto trimmed = ArrowLineTrimmer::TrimForCaps(line, &record);
    // The lower limit on the size holds for the shape and not for the trim. Cutting goes by 0.975
    // per unit of cap width, 3.9 for width 4 above and 0.975 for width 1 here.
    EXPECT_NEAR(PointsOf(*trimmed->geometry)[0].Y, 0.975, 1e-4);
}

TEST(LineCaps, ShortEndPiecesArePassedOver) {
    const PolylineSegment poly(std::vector<PointF>{{0, 0}, {10, 0}, {10.5f, 0}});
    // The result is the index of the point that carries the tip. The last piece is 0.5 long and is
    // skipped, so the cap sits on point 1 and takes its direction from the piece before.
    EXPECT_EQ(LineCapBuilder::FindCapPoint(poly, false), 1);
    EXPECT_EQ(LineCapBuilder::FindCapPoint(poly, true), 0);
    // Coincident points give no direction, and neither does a single point; both are answered with
    // -1.
    EXPECT_EQ(LineCapBuilder::FindCapPoint(PolylineSegment(std::vector<PointF>{{1, 1}, {1, 1}}), true), -1);
    // A short piece is still used when there is no longer one to fall back on, as long as its ends
    // differ.
    EXPECT_EQ(LineCapBuilder::FindCapPoint(PolylineSegment(std::vector<PointF>{{1, 1}, {1.1f, 1}}), false), 1);
    EXPECT_EQ(LineCapBuilder::FindCapPoint(PolylineSegment(std::vector<PointF>{{1, 1}}), false), -1);

    auto line = Line({{0, 0}, {10, 0}, {10.5f, 0}});
    const LineCapRecord record = EndKind(LineEndKind::kTriangle, 4);
    std::vector<std::shared_ptr<DrawingItem>> out;
    LineCapBuilder::AddCapShapes(out, *line, record);
    ASSERT_EQ(out.size(), 1u);
    const auto& tri = PointsOf(*std::static_pointer_cast<PathItem>(out[0])->geometry);
    EXPECT_NEAR(tri[1].X, 10, 1e-4);  // the tip on the point before the short piece
    EXPECT_NEAR(tri[0].X, 2.2, 1e-4);
    auto trimmed = ArrowLineTrimmer::TrimForCaps(line, &record);
    const auto& pts = PointsOf(*trimmed->geometry);
    // Trimming drops the skipped point too. Otherwise the line would run on past the arrowhead;
    // what remains ends at 10 - 3.9 = 6.1.
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[1].X, 6.1, 1e-4);
}

TEST(LineCaps, DiamondsCirclesAndClosedFigures) {
    auto g = std::make_shared<PathGeometry>();
    g->AddFigure(PathFigure::CreateRectangle(0, 0, 10, 10));  // closed: no shapes of its own
    const std::vector<PointF> open = {{0, 50}, {40, 50}};
    g->AddFigure(PathFigure::FromPoints(open, 2, false));
    PathItem item(g, Pen::FromBrush(std::make_shared<SolidBrush>(kBlack), 1), nullptr);
    LineCapRecord record;
    record.start.arrowheadKind = LineEndKind::kDiamond;
    record.end.arrowheadKind = LineEndKind::kCircle;
    record.capWidth = 2;
    std::vector<std::shared_ptr<DrawingItem>> out;
    LineCapBuilder::AddCapShapes(out, item, record);
    // Two open ends give two shapes, the start's before the end's; the rectangle adds none.
    ASSERT_EQ(out.size(), 2u);
    const RectangleF diamond =
        BoundsAccumulator::GetBounds(std::static_pointer_cast<PathItem>(out[0])->geometry.get(), false, 0);
    // Unlike a triangle, whose tip touches the end point, the diamond and the circle are centred
    // on it. Cap width 2 makes both 3.9 wide.
    EXPECT_NEAR(diamond.X + diamond.Width / 2, 0, 1e-3);
    EXPECT_NEAR(diamond.Width, 3.9, 1e-3);
    const RectangleF circle =
        BoundsAccumulator::GetBounds(std::static_pointer_cast<PathItem>(out[1])->geometry.get(), false, 0);
    EXPECT_NEAR(circle.X + circle.Width / 2, 40, 0.01);
    EXPECT_NEAR(circle.Y + circle.Height / 2, 50, 0.01);
    // The tolerance is wider than for the diamond because the circle is measured from its
    // flattened outline.
    EXPECT_NEAR(circle.Width, 3.9, 0.02);
    // Flattened: one polyline each.
    EXPECT_EQ(std::static_pointer_cast<PathItem>(out[1])->geometry->FigureAt(0).SegmentCount(), 1u);

    // Diamond and circle do not trim; the closed figure is written out open.
    auto trimmed = ArrowLineTrimmer::TrimForCaps(std::make_shared<PathItem>(item), &record);
    ASSERT_EQ(trimmed->geometry->FigureCount(), 2u);
    EXPECT_FALSE(trimmed->geometry->FigureAt(0).closed);
    EXPECT_EQ(PointsOf(*trimmed->geometry, 1), open);
}

TEST(LineCaps, BezierEndsTakeTheirDirectionFromTheControls) {
    auto g = std::make_shared<PathGeometry>();
    auto f = std::make_unique<PathFigure>();
    // The last control point repeats the end point: the direction comes from P1.
    f->AddSegment(std::make_unique<BezierSegment>(PointF{0, 0}, PointF{50, 0}, PointF{100, 0}, PointF{100, 0}));
    g->AddFigure(std::move(f));
    PathItem item(g, Pen::FromBrush(std::make_shared<SolidBrush>(kBlack), 1), nullptr);
    const LineCapRecord record = EndKind(LineEndKind::kTriangle, 4);
    std::vector<std::shared_ptr<DrawingItem>> out;
    LineCapBuilder::AddCapShapes(out, item, record);
    ASSERT_EQ(out.size(), 1u);
    const auto& tri = PointsOf(*std::static_pointer_cast<PathItem>(out[0])->geometry);
    EXPECT_NEAR(tri[1].X, 100, 1e-4);
    EXPECT_NEAR(tri[0].X, 92.2, 1e-4);

    // Trimming moves P3 towards P2 (here the same point: nothing to move towards).
    BezierSegment b({0, 0}, {0, 10}, {10, 10}, {10, 0});
    // P3 moves 2 units from (10, 0) towards P2 at (10, 10) and lands on (10, 2). The control
    // points stay, so the curve is not split exactly but its end is pulled in.
    ArrowLineTrimmer::TrimBezier(b, false, 2);
    EXPECT_NEAR(b.p3.Y, 2, 1e-5);
    EXPECT_EQ(b.p2, (PointF{10, 10}));
    ArrowLineTrimmer::TrimBezier(b, true, 0);
    EXPECT_EQ(b.p0, (PointF{0, 0}));
    // With P2 equal to P3 the distance to move along is zero. Dividing by it would put NaN into
    // the curve, so the check is that the end stays finite.
    auto trimmed = ArrowLineTrimmer::TrimForCaps(std::make_shared<PathItem>(item), &record);
    const auto& seg = static_cast<BezierSegment&>(trimmed->geometry->FigureAt(0).SegmentAt(0));
    EXPECT_TRUE(std::isfinite(seg.p3.X));
}

TEST(LineCaps, CustomCapsArePlacedScaledAndTurned) {
    auto cap = std::make_shared<CustomLineCap>();
    cap->widthScale = 2;
    cap->baseInset = 1;
    cap->fill = true;
    cap->geometry = std::make_shared<PathGeometry>();
    const std::vector<PointF> shape = {{-1, 0}, {1, 0}, {0, 1}};
    cap->geometry->AddFigure(PathFigure::FromPoints(shape, 3, true));
    // Pen width and cap width are both 3, so the cap's own units grow by 3 x 2 = 6 and its point
    // (0, 1) ends up 6 beyond the line's end, at 106.
    auto line = Line({{0, 0}, {100, 0}}, 3);
    LineCapRecord record = EndKind(LineEndKind::kCustom, 3);
    record.end.customCap = cap;
    std::vector<std::shared_ptr<DrawingItem>> out;
    LineCapBuilder::AddCapShapes(out, *line, record);
    ASSERT_EQ(out.size(), 1u);
    auto item = std::static_pointer_cast<PathItem>(out[0]);
    EXPECT_EQ(item->pen, nullptr);
    EXPECT_EQ(item->brush, line->pen->brush);
    // Scaled by 3 x 2, turned by 90 - 180 = 270 degrees, placed at the end: +y points along the line.
    const auto& pts = PointsOf(*item->geometry);
    EXPECT_NEAR(pts[2].X, 106, 1e-3);
    EXPECT_NEAR(pts[2].Y, 0, 1e-3);
    auto trimmed = ArrowLineTrimmer::TrimForCaps(line, &record);
    // The inset is scaled by 3 but not by widthScale: 100 - 1 x 3 = 97, where 94 would mean both
    // factors had been used.
    EXPECT_NEAR(PointsOf(*trimmed->geometry)[1].X, 97, 1e-4);

    // The record holds the cap by shared pointer, so changing the cap here changes what the next
    // call draws.
    cap->fill = false;
    out.clear();
    LineCapBuilder::AddCapShapes(out, *line, record);
    item = std::static_pointer_cast<PathItem>(out[0]);
    ASSERT_NE(item->pen, nullptr);
    EXPECT_EQ(item->brush, nullptr);
    // An unfilled cap is stroked with a pen of width 3 x 2 = 6. That must be a separate pen, since
    // widening the line's own pen would thicken the line as well.
    EXPECT_FLOAT_EQ(item->pen->width, 6);
    EXPECT_FLOAT_EQ(line->pen->width, 3);

    cap->geometry = nullptr;
    // A custom cap without geometry is an error, whereas a custom kind without a cap object is
    // skipped quietly.
    EXPECT_THROW(LineCapBuilder::AddCapShapes(out, *line, record), NullReferenceException);
    record.end.customCap = nullptr;
    out.clear();
    LineCapBuilder::AddCapShapes(out, *line, record);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace zelkar::graphics
