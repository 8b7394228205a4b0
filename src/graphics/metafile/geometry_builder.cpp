/*
 * Builds the path geometries for lines, arcs, pies, rounded rectangles and splines. Most shapes
 * are one figure, which Single wraps in a geometry. Shapes given by end points pass through ArcOf
 * to become an elliptic arc, while those given by angles construct the arc directly. Splines are
 * first converted to Bezier control points and then take the same path as ordinary Bezier input.
 */
#include "graphics/metafile/geometry_builder.hpp"

#include <algorithm>
#include <string>

#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

std::unique_ptr<PathGeometry> Single(std::unique_ptr<PathFigure> figure) {
    auto geometry = std::make_unique<PathGeometry>();
    geometry->AddFigure(std::move(figure));
    return geometry;
}

std::unique_ptr<PathGeometry> PieOf(const EllipticArc& arc) {
    auto figure = std::make_unique<PathFigure>();
    figure->AddArc(arc);
    // The arc leaves off at its end point, so the polyline goes to the centre and then back to the
    // arc's start, which completes the outline without setting the closed flag.
    figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{arc.GetCenter(), arc.GetStartPoint()}));
    return Single(std::move(figure));
}

EllipticArc ArcOf(int32_t direction, RectangleF box, PointF start, PointF end) {
    return ArcBuilder::FromEndPoints(direction, box.X, box.Y, box.Width, box.Height, start, end);
}

PointF Add(PointF a, PointF b) { return {a.X + b.X, a.Y + b.Y}; }
PointF Sub(PointF a, PointF b) { return {a.X - b.X, a.Y - b.Y}; }
PointF Mul(PointF a, float k) { return {a.X * k, a.Y * k}; }
PointF Third(PointF a) { return {a.X / 3, a.Y / 3}; }

}  // namespace

int32_t FillModeCodes::ToFillMode(int32_t polyFillMode) {
    switch (polyFillMode) {
        case 1: return PathGeometry::kFillAlternate;
        case 2: return PathGeometry::kFillWinding;
        default: throw InvalidOperationException("Unknown polygon fill mode " + std::to_string(polyFillMode) + ".");
    }
}

std::unique_ptr<PathGeometry> GeometryBuilder::FromPoints(Points points, bool closed) {
    return Single(PathFigure::FromPoints(points, static_cast<int32_t>(points.size()), closed));
}

// An empty list gives a geometry without figures, while an empty inner array still adds a figure
// of its own. The closed flag applies to every figure alike.
std::unique_ptr<PathGeometry> GeometryBuilder::FromPointArrays(const std::vector<std::vector<PointF>>& arrays,
                                                               bool closed) {
    auto geometry = std::make_unique<PathGeometry>();
    for (const auto& array : arrays) {
        auto figure = std::make_unique<PathFigure>();
        figure->AddSegment(std::make_unique<PolylineSegment>(array));
        figure->closed = closed;
        geometry->AddFigure(std::move(figure));
    }
    return geometry;
}

std::unique_ptr<PathGeometry> GeometryBuilder::FromBezierPoints(Points points) {
    return Single(PathFigure::FromBezierPoints(points));
}

std::unique_ptr<PathGeometry> GeometryBuilder::Arc(int32_t direction, RectangleF box, PointF start, PointF end) {
    auto figure = std::make_unique<PathFigure>();
    figure->AddArc(ArcOf(direction, box, start, end));
    return Single(std::move(figure));
}

std::unique_ptr<PathGeometry> GeometryBuilder::ArcFromAngles(RectangleF box, float startAngle, float sweepAngle) {
    auto figure = std::make_unique<PathFigure>();
    figure->AddArc(EllipticArc(box, startAngle, sweepAngle));
    return Single(std::move(figure));
}

std::unique_ptr<PathGeometry> GeometryBuilder::Ellipse(RectangleF box) { return ArcFromAngles(box, 0, 360); }

std::unique_ptr<PathGeometry> GeometryBuilder::Pie(RectangleF box, PointF start, PointF end) {
    // Pie and Chord fix the direction at decreasing angles, unlike Arc, which leaves it to the
    // caller. Swapping start and end therefore selects the other part of the ellipse.
    return PieOf(ArcOf(1, box, start, end));
}

std::unique_ptr<PathGeometry> GeometryBuilder::PieFromAngles(RectangleF box, float startAngle, float sweepAngle) {
    return PieOf(EllipticArc(box, startAngle, sweepAngle));
}

std::unique_ptr<PathGeometry> GeometryBuilder::Chord(RectangleF box, PointF start, PointF end) {
    const EllipticArc arc = ArcOf(1, box, start, end);
    auto figure = std::make_unique<PathFigure>();
    figure->AddArc(arc);
    figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{arc.GetStartPoint()}));
    return Single(std::move(figure));
}

// The corner sizes are the full width and height of the corner ellipse, so the edges stop half of
// that short of each corner. For a box of 100 by 60 at the origin with corners 20 by 10, the top
// edge runs from (10, 0) to (90, 0), and the first arc lies in the box (80, 0, 20, 10) and ends at
// (100, 5). The outline goes on down the right side, along the bottom and up the left side to
// where it began.
std::unique_ptr<PathGeometry> GeometryBuilder::RoundRect(RectangleF b, float cw, float ch) {
    if (cw == 0 || ch == 0) return PathGeometry::CreateRectangle(b.X, b.Y, b.Width, b.Height);
    const float x = b.X, y = b.Y, w = b.Width, h = b.Height;
    auto figure = std::make_unique<PathFigure>();
    auto line = [&](std::vector<PointF> points) { figure->AddSegment(std::make_unique<PolylineSegment>(std::move(points))); };
    auto arc = [&](float bx, float by, PointF start, PointF end) {
        // Each corner is a quarter of its ellipse, so the shorter way is the wanted one; the
        // longer way would sweep the other three quarters.
        figure->AddArc(ArcOf(2, RectangleF{bx, by, cw, ch}, start, end));
    };
    line({{x + cw / 2, y}, {x + w - cw / 2, y}});
    arc(x + w - cw, y, {x + w - cw / 2, y}, {x + w, y + ch / 2});
    // Only the far end is given, since the arc before it ended at the near end of this edge.
    line({{x + w, y + h - ch / 2}});
    arc(x + w - cw, y + h - ch, {x + w, y + h - ch / 2}, {x + w - cw / 2, y + h});
    line({{x + cw / 2, y + h}});
    arc(x, y + h - ch, {x + cw / 2, y + h}, {x, y + h - ch / 2});
    line({{x, y + ch / 2}});
    arc(x, y, {x, y + ch / 2}, {x + cw / 2, y});
    return Single(std::move(figure));
}

// Turns each segment from p0 to p1 into a cubic Bezier. The control points lie at p0 + t(p1 - pm)
// / 3 and p1 - t(pn - p0) / 3, where pm and pn are the neighbouring points. For x values 0, 30, 60
// and a tension of 0.5, the first segment gets 0, 5, 20, 30.
std::unique_ptr<PathGeometry> GeometryBuilder::CardinalSpline(Points p, int32_t first, int32_t count, float t) {
    const int64_t n = static_cast<int64_t>(p.size());
    // Segment j also needs point j + 1, so n points allow at most n - 1 segments. The sum is taken
    // in 64 bits because first + count could overflow 32.
    if (count < 0 || first < 0 || (count > 0 && int64_t{first} + count >= n)) {
        throw IndexOutOfRangeException("The spline runs past its points.");
    }
    std::vector<PointF> beziers;
    beziers.reserve(3 * static_cast<size_t>(count) + 1);
    for (int64_t j = first; j < int64_t{first} + count; ++j) {
        const PointF p0 = p[static_cast<size_t>(j)], p1 = p[static_cast<size_t>(j + 1)];
        // At either end of the point list the missing neighbour is replaced by the segment's own
        // end point. Neighbours outside the requested segments still shape the curve when they
        // exist.
        const PointF pm = p[static_cast<size_t>(std::max<int64_t>(j - 1, 0))];
        const PointF pn = j + 2 < n ? p[static_cast<size_t>(j + 2)] : p1;
        // Later segments start at the p1 already stored, so the start point is added once and the
        // list holds 3 * count + 1 points.
        if (j == first) beziers.push_back(p0);
        beziers.push_back(Third(Add(Mul(Sub(p1, pm), t), Mul(p0, 3))));
        beziers.push_back(Third(Sub(Mul(p1, 3), Mul(Sub(pn, p0), t))));
        beziers.push_back(p1);
    }
    return FromBezierPoints(beziers);
}

std::unique_ptr<PathGeometry> GeometryBuilder::ClosedCardinalSpline(Points p, float t) {
    if (p.empty()) throw IndexOutOfRangeException("A closed spline needs points.");
    const size_t k = p.size();
    std::vector<PointF> extended;
    extended.reserve(k + 3);
    // The wrapped copies give the end segments their real neighbours. Points A, B, C become C, A,
    // B, C, A, B, and three segments from index 1 draw A to B, B to C and C to A.
    extended.push_back(p[k - 1]);
    extended.insert(extended.end(), p.begin(), p.end());
    extended.push_back(p[0]);
    // With a single point there is no second one to wrap to, so the first is repeated and the
    // curve is one segment from the point to itself.
    extended.push_back(p[k > 1 ? 1 : 0]);
    return CardinalSpline(extended, 1, static_cast<int32_t>(k), t);
}

}  // namespace zelkar::graphics::metafile
