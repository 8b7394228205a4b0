/*
 * Checks the geometry layer on small shapes whose results can be worked out by hand: arcs cut into
 * cubic pieces, boxes around curves and geometries, the visitor walk, figure builders, cloning,
 * transforms and the thinning of polylines. A test builds a shape, runs an operation on it and
 * compares computed floats through ExpectPoint or ExpectRect, while values that should pass
 * through unchanged are compared with ==. CurveMath::BezierPoint serves as a separate measure of
 * where a curve runs, for arcs as well as for bounds. The tests share no objects, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/curve_math.hpp"
#include "graphics/path_geometry.hpp"
#include "util/errors.hpp"

using namespace zelkar;
using namespace zelkar::graphics;

namespace {

// The tolerance applies to each axis by itself, not to the distance. EXPECT rather than ASSERT
// lets both coordinates be reported before the test goes on.
void ExpectPoint(PointF got, float x, float y, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.X, x, tolerance);
    EXPECT_NEAR(got.Y, y, tolerance);
}

void ExpectRect(RectangleF got, float x, float y, float w, float h, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.X, x, tolerance);
    EXPECT_NEAR(got.Y, y, tolerance);
    EXPECT_NEAR(got.Width, w, tolerance);
    EXPECT_NEAR(got.Height, h, tolerance);
}

// Records the walk; can stop at a chosen call.
struct Recorder : GeometryVisitor {
    std::vector<std::string> log;
    // A zero-based index counted over the whole walk, not per figure. The default of -1 is never
    // matched, because polylines counts up from 0.
    int stopPolylineAt = -1;
    int polylines = 0;
    bool BeginFigure(PathFigure&) override {
        log.push_back("begin");
        return true;
    }
    bool EndFigure(PathFigure&) override {
        log.push_back("end");
        return true;
    }
    bool VisitPolyline(PolylineSegment&) override {
        log.push_back("line");
        // Compares the count before it is raised: with stopPolylineAt 0 the first polyline gives 0
        // != 0, which is false and stops, and the second gives 1 != 0 and goes on.
        return polylines++ != stopPolylineAt;
    }
    bool VisitBezier(BezierSegment&) override {
        log.push_back("bezier");
        return true;
    }
};

}  // namespace

// The table expects steps of 45 degrees below a full turn, so 100 takes three pieces. From 360 up
// it expects a single turn in four quarters, so 720 and 400 give the same as 360, while -360 is
// still cut into eight.
TEST(EllipticArc, PieceCountsFollowTheSweep) {
    struct Case {
        double sweep;
        size_t pieces;
        double pieceSweep;
    };
    const Case cases[] = {{90, 2, 45}, {360, 4, 90}, {720, 4, 90}, {-360, 8, -45}, {0, 0, 0},
                          {100, 3, 45}, {-30, 1, -30}, {400, 4, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweep);
        // The rectangle makes a circle of radius 10 around (10, 10), and the start angle 0 puts
        // the first point at (20, 10).
        const EllipticArc arc({0, 0, 20, 20}, 0, c.sweep);
        const BezierPointList list = arc.ToBezierPoints();
        // ASSERT, because a wrong count must end the test before point 3 is read below.
        ASSERT_EQ(list.PieceCount(), c.pieces);
        if (c.pieces == 0) continue;
        // The first piece ends at the polar angle of its sweep, on the circle.
        const PointF end = list.Points()[3];
        // With a sweep of 90 the first piece covers 45 degrees and ends near (17.07, 17.07). With
        // -30 it ends near (18.66, 5), so a negative sweep moves towards smaller y.
        const double a = c.pieceSweep * M_PI / 180;
        ExpectPoint(end, static_cast<float>(10 + 10 * std::cos(a)), static_cast<float>(10 + 10 * std::sin(a)));
    }
}

TEST(EllipticArc, PiecesStayOnTheEllipseAndFlatRectanglesGiveTheDiagonal) {
    const EllipticArc arc({0, 0, 40, 20}, 30, 300);
    const BezierPointList list = arc.ToBezierPoints();
    // 300 degrees hold six steps of 45, which is 270, and the remaining 30 need a seventh piece.
    ASSERT_EQ(list.PieceCount(), 7u);
    const auto& p = list.Points();
    ExpectPoint(p[0], arc.GetStartPoint().X, arc.GetStartPoint().Y);
    for (size_t i = 0; i < list.PieceCount(); ++i) {
        for (float t : {0.f, 0.25f, 0.5f, 0.75f, 1.f}) {
            // Points are stored four to a piece, so piece i owns the indexes 4i to 4i + 3. A joint
            // is therefore held twice, as the last point of one piece and the first of the next.
            const PointF q = CurveMath::BezierPoint(p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3], t);
            // Scales by the half axes 20 and 10 around the centre (20, 10), so that a point on the
            // outline gives ex * ex + ey * ey = 1.
            const double ex = (q.X - 20) / 20, ey = (q.Y - 10) / 10;
            // Exact at the ends; within the cubic approximation's error inside.
            const double tolerance = (t == 0 || t == 1) ? 1e-5 : 3e-3;
            EXPECT_NEAR(ex * ex + ey * ey, 1, tolerance) << "piece " << i << " t " << t;
        }
        if (i > 0) {
            EXPECT_EQ(p[4 * i], p[4 * i - 1]);  // pieces join
        }
    }
    // The last piece ends at polar angle 330 degrees (parametric angle on the ellipse).
    const PointF end = arc.PointAt(330 * M_PI / 180);
    ExpectPoint(p.back(), end.X, end.Y);

    // A width of 0 leaves no ellipse to follow. The expected cubic runs from the corner (1, 2) to
    // the opposite corner (1, 10) with both control points on the ends, so it is a straight line.
    const BezierPointList flat = EllipticArc({1, 2, 0, 8}, 0, 90).ToBezierPoints();
    EXPECT_EQ(flat.Points(), (std::vector<PointF>{{1, 2}, {1, 2}, {1, 10}, {1, 10}}));
}

TEST(ArcBuilder, EndPointsGiveStartAndSweep) {
    // Centre (10, 10); (20, 10) is at 0 degrees, (10, 20) at 90.
    struct Case {
        // The rows fix the meaning: 0 sweeps towards growing angles, 1 towards falling angles and
        // 2 takes the shorter way. From 90 to 0 degrees that gives 270, -90 and -90. Equal end
        // points give a full turn of 360 in all three directions.
        int32_t direction;
        PointF start, end;
        // Going backwards from 0 degrees the start is expected as 360, so that 360 - 270 lands on
        // the end angle of 90.
        double startAngle, sweep;
    };
    const Case cases[] = {
        {0, {20, 10}, {10, 20}, 0, 90},     {1, {20, 10}, {10, 20}, 360, -270}, {2, {20, 10}, {10, 20}, 0, 90},
        {0, {10, 20}, {20, 10}, 90, 270},   {1, {10, 20}, {20, 10}, 90, -90},   {2, {10, 20}, {20, 10}, 90, -90},
        {0, {20, 10}, {20, 10}, 0, 360},    {1, {20, 10}, {20, 10}, 0, 360},    {2, {20, 10}, {20, 10}, 0, 360},
        {2, {0, 10.001f}, {0, 9.999f}, 180, 0.0115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction << " start " << c.start.X << "," << c.start.Y);
        const EllipticArc arc = ArcBuilder::FromEndPoints(c.direction, 0, 0, 20, 20, c.start, c.end);
        EXPECT_NEAR(arc.StartAngle(), c.startAngle, 0.01);
        // In the last row the points lie about 0.0057 degrees on either side of 180, where an
        // atan2 angle jumps from 180 to -180, and the short way is a small forward step. The
        // tolerance is just under that sweep of 0.0115, so a result of 0 would still fail.
        EXPECT_NEAR(arc.SweepAngle(), c.sweep, 0.01);
    }
}

TEST(BezierBounds, ReachExtremesNotControlPoints) {
    // One object serves all the curves, so anything that a Compute call carried over from the
    // curve before it would show in the next box.
    BezierBounds bounds;
    ExpectRect(bounds.Compute({3, 4}, {3, 4}, {3, 4}, {3, 4}), 3, 4, 0, 0);
    EXPECT_TRUE(bounds.Roots().empty());
    // With y controls 0, 10, 10, 0 the curve is y = 30t(1 - t), which peaks at t = 0.5 with 7.5.
    // The control points alone would give a height of 10.
    ExpectRect(bounds.Compute({0, 0}, {0, 10}, {10, 10}, {10, 0}), 0, 0, 10, 7.5f);
    // Against dense sampling: curves overshooting their ends on one or both axes.
    const PointF curves[][4] = {{{0, 0}, {30, 0}, {-20, 10}, {10, 10}},
                                {{0, 0}, {-10, -10}, {20, 30}, {5, 5}},
                                {{1, 1}, {8, -6}, {-3, 9}, {4, 2}}};
    for (const auto& c : curves) {
        float minX = c[0].X, maxX = minX, minY = c[0].Y, maxY = minY;
        for (int i = 0; i <= 20000; ++i) {
            const PointF q = CurveMath::BezierPoint(c[0], c[1], c[2], c[3], i / 20000.0f);
            minX = std::min(minX, q.X);
            maxX = std::max(maxX, q.X);
            minY = std::min(minY, q.Y);
            maxY = std::max(maxY, q.Y);
        }
        const RectangleF b = bounds.Compute(c[0], c[1], c[2], c[3]);
        // The tolerance is wider than the default because sampling can only come close to an
        // extreme, and t itself is rounded to a float.
        ExpectRect(b, minX, minY, maxX - minX, maxY - minY, 1e-3f);
        const RectangleF hull = CurveMath::PointsBounds(std::span<const PointF>(c, 4));
        // The box of the control points must be strictly larger in area, which rules out a Compute
        // that merely returns that box.
        EXPECT_LT(b.Width * b.Height, hull.Width * hull.Height);
    }
    // Straight cubic: linear derivative (a = 0) inside the ends.
    ExpectRect(bounds.Compute({0, 0}, {4, 0}, {6, 0}, {10, 0}), 0, 0, 10, 0);
}

TEST(BoundsAccumulator, InflationAndUnion) {
    const auto line = PathGeometry::CreateLine(1, 5, 9, 5);
    // With the flag set only the flat direction grows: y = 5 becomes 3 to 7, while x stays 1 to 9.
    // Without the flag, on the next line, x also grows by 2 at both ends, to -1 and 11.
    ExpectRect(BoundsAccumulator::GetBounds(line.get(), true, 2), 1, 3, 8, 4);
    ExpectRect(BoundsAccumulator::GetBounds(line.get(), false, 2), -1, 3, 12, 4);
    const auto rect = PathGeometry::CreateRectangle(0, 0, 4, 4);
    // The box is not flat and is not inflated; its closing line is vertical and grows sideways.
    ExpectRect(BoundsAccumulator::GetBounds(rect.get(), true, 2), -2, 0, 6, 4);
    // Without the flag the box itself grows by 1 on every side, from 4 to 6 across. In the case
    // above, the closing line at x = 0 widens to -2 to 2, and joined with 0 to 4 that gives a
    // width of 6.
    ExpectRect(BoundsAccumulator::GetBounds(rect.get(), false, 1), -1, -1, 6, 6);
    EXPECT_EQ(BoundsAccumulator::GetBounds(nullptr, false, 0), (RectangleF{}));
    PathGeometry empty;
    // The inflation of 1 must not turn an empty geometry into a box of 2 by 2.
    EXPECT_EQ(BoundsAccumulator::GetBounds(&empty, false, 1), (RectangleF{}));

    // An all-zero box is empty on either side of a union.
    PathGeometry g;
    // The single point at the origin is placed both before and after the real line, to try both
    // sides of the union. If it counted, the result would start at (0, 0) and be 7 by 9.
    g.AddFigure(PathFigure::FromPoints(std::vector<PointF>{{0, 0}}, 1, false));
    auto second = std::make_unique<PathFigure>();
    second->AddLine(5, 6, 7, 9);
    g.AddFigure(std::move(second));
    g.AddFigure(PathFigure::FromPoints(std::vector<PointF>{{0, 0}}, 1, false));
    ExpectRect(BoundsAccumulator::GetBounds(&g, false, 0), 5, 6, 2, 3);

    auto bez = std::make_unique<BezierSegment>(PointF{0, 0}, PointF{0, 10}, PointF{10, 10}, PointF{10, 0});
    ExpectRect(BoundsAccumulator::GetSegmentBounds(bez.get()), 0, 0, 10, 7.5f);
    EXPECT_EQ(BoundsAccumulator::GetSegmentBounds(nullptr), (RectangleF{}));

    // Absent and empty geometries pass, so a true result does not tell a caller that there is
    // anything to draw. The flat line is refused.
    EXPECT_TRUE(IsDrawableGradientBoundary(nullptr));
    EXPECT_TRUE(IsDrawableGradientBoundary(&empty));
    EXPECT_FALSE(IsDrawableGradientBoundary(line.get()));
    EXPECT_TRUE(IsDrawableGradientBoundary(rect.get()));
}

TEST(PathGeometry, WalkStopsEndTheFigureOnly) {
    PathGeometry g;
    auto a = std::make_unique<PathFigure>();
    a->AddLine(0, 0, 1, 1);
    a->AddLine(1, 1, 2, 2);
    g.AddFigure(std::move(a));
    auto b = std::make_unique<PathFigure>();
    b->AddLine(0, 0, 1, 1);
    b->AddBeziers(std::vector<PointF>{{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    g.AddFigure(std::move(b));

    Recorder r;
    // Stopping at the first polyline drops the rest of figure a together with its EndFigure call,
    // and the walk continues with b. A visitor that opens something in BeginFigure therefore
    // cannot count on EndFigure to close it.
    r.stopPolylineAt = 0;
    g.Accept(r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "line", "begin", "line", "bezier", "end"}));
}

TEST(PathGeometry, ChangingTheStructureDuringAWalkFails) {
    struct Adder : GeometryVisitor {
        bool BeginFigure(PathFigure&) override { return true; }
        bool EndFigure(PathFigure&) override { return true; }
        bool VisitPolyline(PolylineSegment&) override {
            figure->AddLine(0, 0, 1, 1);
            return true;
        }
        bool VisitBezier(BezierSegment&) override { return true; }
        PathFigure* figure = nullptr;
    };
    auto g = PathGeometry::CreateLine(0, 0, 1, 1);
    Adder adder;
    // A plain pointer into g, which owns the figure and so has to outlive the walk.
    adder.figure = &g->FigureAt(0);
    EXPECT_THROW(g->Accept(adder), InvalidOperationException);

    // Changing points in place is allowed.
    struct Mover : GeometryVisitor {
        bool BeginFigure(PathFigure&) override { return true; }
        bool EndFigure(PathFigure&) override { return true; }
        bool VisitPolyline(PolylineSegment& s) override {
            s.points[0] = {5, 5};
            return true;
        }
        bool VisitBezier(BezierSegment&) override { return true; }
    } mover;
    // Walks the same geometry that failed above, so the exception must not leave it locked against
    // later walks.
    g->Accept(mover);
    EXPECT_EQ(g->FigureAt(0).GetStartPoint(), (PointF{5, 5}));
}

TEST(PathFigure, BuildersAndEndPoints) {
    // Seven points are one start plus three for each of two cubics, which share (3, 0). With six,
    // the two left over do not fill a second cubic and are dropped, so the figure ends at (3, 0).
    const std::vector<PointF> seven{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    EXPECT_EQ(PathFigure::FromBezierPoints(seven)->SegmentCount(), 2u);
    const auto six = PathFigure::FromBezierPoints(std::span<const PointF>(seven.data(), 6));
    EXPECT_EQ(six->SegmentCount(), 1u);
    EXPECT_FALSE(six->closed);
    EXPECT_EQ(six->GetEndPoint(false), (PointF{3, 0}));
    EXPECT_EQ(PathFigure::FromBezierPoints({})->SegmentCount(), 0u);

    const auto rect = PathFigure::CreateRectangle(1, 2, 3, 4);
    EXPECT_TRUE(rect->closed);
    const auto& pts = dynamic_cast<PolylineSegment&>(rect->SegmentAt(0)).points;
    // The arguments are x, y, width and height, giving the right edge 1 + 3 = 4 and the bottom 2 +
    // 4 = 6. The first corner is not repeated at the end, since closing is carried by the flag.
    EXPECT_EQ(pts, (std::vector<PointF>{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
    EXPECT_EQ(rect->GetStartPoint(), (PointF{1, 2}));
    EXPECT_EQ(rect->GetEndPoint(false), (PointF{1, 6}));
    EXPECT_EQ(PathFigure().GetStartPoint(), (PointF{}));

    EXPECT_THROW(PathFigure::FromPoints(seven, 8, false), ArgumentOutOfRangeException);
    EXPECT_THROW(PathFigure::FromPoints(seven, -1, false), ArgumentOutOfRangeException);
    const auto three = PathFigure::FromPoints(seven, 3, true);
    EXPECT_EQ(dynamic_cast<PolylineSegment&>(three->SegmentAt(0)).points.size(), 3u);

    PathFigure arc;
    arc.AddArc(EllipticArc({0, 0, 10, 10}, 0, 90));
    // A sweep of 90 makes two pieces of 45, and each becomes its own segment. On the circle around
    // (5, 5) the end at 90 degrees is (5, 10).
    EXPECT_EQ(arc.SegmentCount(), 2u);
    ExpectPoint(arc.GetEndPoint(false), 5, 10);

    // An odd number of values leaves a lone x at the end, which makes no point and is dropped.
    const float coords[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(PolylineSegment::FromCoordinates(coords)->points, (std::vector<PointF>{{1, 2}, {3, 4}}));
    // Each inner cubic point lies two thirds of the way from an end to the quadratic's control
    // point: (0, 0) towards (3, 3) gives (2, 2), and (6, 0) towards (3, 3) gives (4, 2).
    const auto quad = BezierSegment::FromQuadratic({0, 0}, {3, 3}, {6, 0});
    EXPECT_EQ(quad->p1, (PointF{2, 2}));
    EXPECT_EQ(quad->p2, (PointF{4, 2}));
}

TEST(PathFigure, CloneIsDeepAndTransformMovesAllPoints) {
    PathGeometry g;
    g.fillMode = PathGeometry::kFillWinding;
    g.AddFigure(PathFigure::CreateRectangle(0, 0, 2, 2));
    g.FigureAt(0).AddSegment(std::make_unique<BezierSegment>(PointF{0, 2}, PointF{0, 3}, PointF{1, 3}, PointF{1, 2}));
    const auto copy = g.Clone();
    EXPECT_EQ(copy->fillMode, PathGeometry::kFillWinding);
    EXPECT_TRUE(copy->FigureAt(0).closed);
    // Changes the original after cloning. If the copy shared its segments, its start point would
    // move to (9, 9) as well.
    dynamic_cast<PolylineSegment&>(g.FigureAt(0).SegmentAt(0)).points[0] = {9, 9};
    EXPECT_EQ(copy->FigureAt(0).GetStartPoint(), (PointF{0, 0}));

    AffineMatrix m;
    m.Translate(MatrixOrder::Append, 10, 20);
    copy->Transform(&m);
    EXPECT_EQ(copy->FigureAt(0).GetStartPoint(), (PointF{10, 20}));
    // An inner control point must move with the rest, here from (0, 3) to (10, 23), or the curve
    // would change its shape.
    EXPECT_EQ(dynamic_cast<BezierSegment&>(copy->FigureAt(0).SegmentAt(1)).p1, (PointF{10, 23}));
    // A null matrix leaves the points where they are.
    copy->Transform(nullptr);
    EXPECT_EQ(copy->FigureAt(0).GetStartPoint(), (PointF{10, 20}));
}

TEST(PolylineSegment, RemoveCoincidentPoints) {
    struct Case {
        std::vector<PointF> in, out;
    };
    // Of two points that lie close together the earlier one goes, so in the first row the start
    // moves by 0.0005 to the point that was second.
    const Case cases[] = {
        {{{0, 0}, {0, 0.0005f}, {1, 1}}, {{0, 0.0005f}, {1, 1}}},
        {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},                       // never below 2 points
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
        {{{0, 0}, {1, 1}, {1, 1}}, {{0, 0}, {1, 1}}},               // the last point stays
        {{{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        PolylineSegment s(c.in);
        s.RemoveCoincidentPoints();
        EXPECT_EQ(s.points, c.out);
    }
}
