/*
 * Draws the ends of open lines as separate shapes and shortens the lines so that they do not show
 * beyond them. LineCapBuilder looks at both ends of each open figure, works out a point and a
 * direction there, places the cap and finally appends the flattened shapes to the output.
 * ArrowLineTrimmer visits a copy of the geometry and builds a new stroked path from the trimmed
 * segments. Both rely on the same FindCapPoint and TrimLength rules. Caps are placed at the ends
 * of the item passed in, so AddCapShapes needs the untrimmed item for a tip to sit on the original
 * line end.
 */
#include "graphics/line_caps.hpp"

#include <algorithm>
#include <cmath>

#include "graphics/curve_flattener.hpp"
#include "graphics/curve_math.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Null when the end has no custom cap object; the callers test for that.
std::shared_ptr<CustomLineCap> CustomOf(const LineEnd& end) {
    return std::dynamic_pointer_cast<CustomLineCap>(end.customCap);
}

// Scale, then rotate, then move.
AffineMatrix Placement(float scale, double degrees, PointF at) {
    // With Append each step acts on the result of the one before. Moving before rotating would
    // swing the cap around the origin, away from its point.
    AffineMatrix m;
    m.Scale(MatrixOrder::Append, scale, scale);
    m.Rotate(MatrixOrder::Append, static_cast<float>(degrees));
    m.Translate(MatrixOrder::Append, at.X, at.Y);
    return m;
}

}  // namespace

// ---- Cap points and angles

int32_t LineCapBuilder::FindCapPoint(const PolylineSegment& polyline, bool atStart) {
    // Walks inwards from the chosen end past pieces shorter than kMinPiece, whose direction is
    // unreliable, and returns the outer point of the first long enough piece. With four points and
    // the end side, the pairs are 3-2, 2-1 and 1-0. A result other than -1 has a neighbour on the
    // inner side, which the callers index without a check.
    const auto& p = polyline.points;
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 2) return -1;
    for (int32_t k = 0; k + 1 < n; ++k) {
        const int32_t outer = atStart ? k : n - 1 - k;
        const int32_t inner = atStart ? k + 1 : n - 2 - k;
        const float d = CurveMath::Distance(p[static_cast<size_t>(outer)], p[static_cast<size_t>(inner)]);
        if (d >= kMinPiece) return outer;
        // Every piece was short: the innermost one still serves if its two points differ.
        if (k + 2 == n) return p[static_cast<size_t>(outer)] == p[static_cast<size_t>(inner)] ? -1 : outer;
    }
    return -1;
}

// Degrees from straight up, growing clockwise with y pointing down. An end to the right of the
// inner point gives 90, one to the left 270 and one directly above 0. Coinciding points give 0, so
// callers rule them out where it matters.
double LineCapBuilder::DirectionAngle(PointF end, PointF inner) {
    const double dx = double{end.X} - inner.X, dy = double{end.Y} - inner.Y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) return 0;
    // Rounding can push the quotient slightly past 1, where acos would return NaN. It covers only
    // 0 to 180 degrees, so the left half is mirrored on the next line.
    const double angle = std::acos(std::clamp(-dy / len, -1.0, 1.0)) * kDegreesPerRadian;
    return dx < 0 ? 360 - angle : angle;
}

// The distance by which the line is drawn back. The triangle is 3 units long and 1.5 are cut, so
// at capWidth 2 or more the line stops halfway inside it. The diamond and the circle are centred
// on the end and need no cut. A custom inset may be negative.
float LineCapBuilder::TrimLength(const LineEnd& end, float capWidth) {
    switch (end.arrowheadKind) {
        case LineEndKind::kTriangle: return capWidth * 1.5f * kSizeFactor;
        case LineEndKind::kCustom: {
            auto custom = CustomOf(end);
            return custom ? capWidth * custom->baseInset : 0;
        }
        default: return 0;
    }
}

// ---- Cap shapes

LineCapBuilder::LineCapBuilder(const PathItem& item, const LineCapRecord& record)
    : record_(record), pen_(item.pen) {
    // Built-in caps are filled with the brush of the line's pen and have no outline; without a pen
    // there is no brush either.
    shapes_ = std::make_shared<PathItem>(std::make_shared<PathGeometry>(), nullptr,
                                         pen_ ? pen_->brush : std::shared_ptr<Brush>());
}

void LineCapBuilder::AddCapShapes(std::vector<std::shared_ptr<DrawingItem>>& output, const PathItem& item,
                                  const LineCapRecord& record) {
    LineCapBuilder builder(item, record);
    // Kind 0 means no cap at that end.
    if (builder.record_.start.arrowheadKind == 0 && builder.record_.end.arrowheadKind == 0) return;
    for (const auto& figure : item.geometry->Figures()) {
        // A closed figure has no ends to decorate.
        if (figure->closed || figure->SegmentCount() == 0) continue;
        builder.Pass(*figure, true);
        builder.Pass(*figure, false);
    }
    if (builder.shapes_->geometry->FigureCount() == 0 && builder.custom_.empty()) return;
    // Custom caps are items of their own because each may carry its own pen or fill. They come
    // before the built-in shapes in the output.
    for (const auto& custom : builder.custom_) output.push_back(CurveFlattener::FlattenItem(*custom));
    for (const auto& figure : builder.shapes_->geometry->Figures()) {
        // Each shape becomes its own path, so overlapping caps cannot affect one another through a
        // fill rule.
        auto one = std::make_shared<PathGeometry>();
        one->AddFigure(figure->Clone());
        PathItem shape(std::move(one), nullptr, builder.shapes_->brush);
        output.push_back(CurveFlattener::FlattenItem(shape));
    }
}

void LineCapBuilder::Pass(PathFigure& figure, bool atStart) {
    const LineEnd& end = atStart ? record_.start : record_.end;
    if (end.arrowheadKind == 0) return;
    // Without a pen the width is 0, so the outermost segment passes the size test below.
    const float penWidth = pen_ ? pen_->width : 0;
    const size_t n = figure.SegmentCount();
    PathSegment* chosen = nullptr;
    for (size_t k = 0; k < n; ++k) {
        PathSegment& s = figure.SegmentAt(atStart ? k : n - 1 - k);
        const RectangleF b = BoundsAccumulator::GetSegmentBounds(&s);
        // Searches inwards for a segment at least as large as the pen width in one direction,
        // since a tiny stub would turn the cap at random. For width 4 a 3 by 2 segment is passed
        // over and a 3 by 5 one is taken.
        if (b.Width >= penWidth || b.Height >= penWidth) {
            chosen = &s;
            break;
        }
    }
    // When every segment is small, the outermost one is used.
    if (chosen == nullptr) chosen = &figure.SegmentAt(atStart ? 0 : n - 1);

    if (auto* poly = dynamic_cast<PolylineSegment*>(chosen)) {
        if (poly->points.size() < 2) return;
        const int32_t e = FindCapPoint(*poly, atStart);
        if (e < 0) return;
        const PointF at = poly->points[static_cast<size_t>(e)];
        const PointF inner = poly->points[static_cast<size_t>(atStart ? e + 1 : e - 1)];
        Place(end, at, DirectionAngle(at, inner));
        return;
    }
    auto* bezier = dynamic_cast<BezierSegment*>(chosen);
    if (bezier == nullptr) return;
    const PointF at = atStart ? bezier->p0 : bezier->p3;
    const PointF far = atStart ? bezier->p3 : bezier->p0;
    const PointF first = atStart ? bezier->p1 : bezier->p2, second = atStart ? bezier->p2 : bezier->p1;
    // A control point lying on the end gives no direction, so the next distinct one is tried and
    // the far end comes last.
    PointF d = !(first == at) ? first : !(second == at) ? second : far;
    // An exactly horizontal handle on a curve whose chord is nearly upright would turn the cap
    // sideways. The direction is then taken from a point on the curve close to this end, at 0.075
    // or 0.925. The vertical test goes first because such a line has no usable slope.
    if (at.Y == d.Y) {
        const StraightLine chordLine(at.X, at.Y, far.X, far.Y);
        if (chordLine.IsVertical() || std::fabs(chordLine.Slope()) > 30) {
            d = CurveMath::BezierPoint(bezier->p0, bezier->p1, bezier->p2, bezier->p3, atStart ? 0.075f : 0.925f);
        }
    }
    if (at == d) return;
    Place(end, at, DirectionAngle(at, d));
}

// Built-in shapes are drawn for a line that ends pointing up: the triangle has its tip at the
// origin and its base at y = 3, so the body lies behind the end point. The diamond and the circle
// are centred on the origin.
void LineCapBuilder::Place(const LineEnd& end, PointF at, double angle) {
    const float w = record_.capWidth;
    switch (end.arrowheadKind) {
        case LineEndKind::kTriangle:
        case LineEndKind::kDiamond:
        case LineEndKind::kCircle: {
            std::unique_ptr<PathFigure> figure;
            if (end.arrowheadKind == LineEndKind::kTriangle) {
                const std::vector<PointF> pts = {{-1.5f, 3}, {0, 0}, {1.5f, 3}};
                figure = PathFigure::FromPoints(pts, 3, true);
            } else if (end.arrowheadKind == LineEndKind::kDiamond) {
                const std::vector<PointF> pts = {{0, -1.5f}, {1.5f, 0}, {0, 1.5f}, {-1.5f, 0}};
                figure = PathFigure::FromPoints(pts, 4, true);
            } else {
                figure = std::make_unique<PathFigure>();
                figure->AddArc(EllipticArc({-1.5f, -1.5f, 3, 3}, 0, 360));
                figure->closed = true;
            }
            // The floor of 2 keeps caps on thin lines visible: width 0.5 gets the same cap as
            // width 2.
            figure->Transform(Placement(kSizeFactor * std::max(w, 2.0f), angle, at));
            shapes_->geometry->AddFigure(std::move(figure));
            break;
        }
        case LineEndKind::kCustom: {
            auto custom = CustomOf(end);
            if (!custom) return;
            if (!custom->geometry) throw NullReferenceException("The custom line cap has no geometry.");
            // Custom geometry is laid out facing the opposite way, hence the half turn. An angle
            // of 90 becomes -90 and then 270.
            double turn = angle - 180;
            if (std::fabs(turn) > 360) turn = std::fmod(turn, 360.0);
            if (turn < 0) turn += 360;
            // The cap object is held through a shared pointer, so its geometry is copied before it
            // is transformed.
            auto geometry = std::shared_ptr<PathGeometry>(custom->geometry->Clone());
            const AffineMatrix m = Placement(w * custom->widthScale, turn, at);
            geometry->Transform(&m);
            std::shared_ptr<PathItem> item;
            if (custom->fill) {
                item = std::make_shared<PathItem>(std::move(geometry), nullptr,
                                                  pen_ ? pen_->brush : std::shared_ptr<Brush>());
            } else {
                // The width is scaled for this cap alone. Working on a clone leaves the pen of the
                // line as it is.
                std::shared_ptr<Pen> pen = pen_ ? pen_->Clone() : std::make_shared<Pen>();
                pen->width *= custom->widthScale;
                item = std::make_shared<PathItem>(std::move(geometry), std::move(pen), nullptr);
            }
            custom_.push_back(std::move(item));
            break;
        }
        default: break;
    }
}

// ---- Trimming

std::shared_ptr<PathItem> ArrowLineTrimmer::TrimForCaps(const std::shared_ptr<PathItem>& item,
                                                        const LineCapRecord* record) {
    // Without a record the same item comes back, not a copy.
    if (record == nullptr) return item;
    if (!item) ThrowArgumentNull("item");
    // The visitor methods change segments in place, so they are given a clone and the geometry of
    // the item keeps its points.
    std::unique_ptr<PathGeometry> copy = item->geometry->Clone();
    ArrowLineTrimmer trimmer(*record);
    copy->Accept(trimmer);
    trimmer.output_->fillMode = PathGeometry::kFillAlternate;
    // The result keeps the pen but no brush: it is the stroke alone.
    return std::make_shared<PathItem>(trimmer.output_, item->pen, nullptr);
}

bool ArrowLineTrimmer::BeginFigure(PathFigure&) {
    figure_ = std::make_unique<PathFigure>();
    return true;
}

bool ArrowLineTrimmer::EndFigure(PathFigure&) {
    if (figure_) output_->AddFigure(std::move(figure_));
    return true;
}

bool ArrowLineTrimmer::VisitPolyline(PolylineSegment& segment) {
    // A single point has no direction to trim along and is left out of the result.
    if (segment.points.size() <= 1) return true;
    TrimPolyline(segment, true, record_.start, record_.capWidth);
    // The second trim works on the points that the first one left.
    TrimPolyline(segment, false, record_.end, record_.capWidth);
    figure_->AddSegment(segment.Clone());
    return true;
}

bool ArrowLineTrimmer::VisitBezier(BezierSegment& segment) {
    TrimBezier(segment, true, LineCapBuilder::TrimLength(record_.start, record_.capWidth));
    TrimBezier(segment, false, LineCapBuilder::TrimLength(record_.end, record_.capWidth));
    figure_->AddSegment(segment.CloneSegment());
    return true;
}

void ArrowLineTrimmer::TrimPolyline(PolylineSegment& polyline, bool atStart, const LineEnd& end, float capWidth) {
    const float length = LineCapBuilder::TrimLength(end, capWidth);
    // Only a custom cap may have a negative length, which moves the end outwards.
    if (length == 0 || (length < 0 && end.arrowheadKind != LineEndKind::kCustom)) return;
    const int32_t e = LineCapBuilder::FindCapPoint(polyline, atStart);
    if (e < 0) return;
    auto& pts = polyline.points;
    // The points outside the end piece go.
    if (atStart) {
        pts.erase(pts.begin(), pts.begin() + e);
    } else {
        pts.erase(pts.begin() + e + 1, pts.end());
    }
    // FindCapPoint returned a point with an inner neighbour, so at least two points remain and the
    // index below is valid.
    const PointF endPoint = atStart ? pts.front() : pts.back();
    const PointF inner = atStart ? pts[1] : pts[pts.size() - 2];
    const float dist = CurveMath::Distance(inner, endPoint);
    PointF cut = endPoint;
    if (dist != 0) {
        // Moves from the end towards the inner point: from 10 towards 0 with length 3 gives 7.
        cut = {endPoint.X + (inner.X - endPoint.X) * length / dist, endPoint.Y + (inner.Y - endPoint.Y) * length / dist};
    }
    const StraightLine line(inner.X, inner.Y, cut.X, cut.Y);
    const StraightLine cutLine = *line.Perpendicular(false, cut.X, cut.Y);
    // The perpendicular through the cut divides the plane, and the side holding the old end is the
    // one to clear.
    const bool side = cutLine.IsBeforePoint(endPoint.X, endPoint.Y);
    // Removes points from the end until one lies across the cut, which matters when the trim is
    // longer than the last piece. At least one point stays, so adding the cut leaves two.
    while (pts.size() > 1) {
        const PointF p = atStart ? pts.front() : pts.back();
        if (cutLine.IsBeforePoint(p.X, p.Y) != side) break;
        if (atStart) pts.erase(pts.begin());
        else pts.pop_back();
    }
    if (atStart) pts.insert(pts.begin(), cut);
    else pts.push_back(cut);
}

// Slides the end towards its own control point and leaves both control points alone, so a cut
// shorter than that distance keeps the tangent direction. With p0 at 0, p1 at 10 and length 3, p0
// moves to 3. Zero and negative lengths change nothing.
void ArrowLineTrimmer::TrimBezier(BezierSegment& b, bool atStart, float length) {
    if (!(length > 0)) return;
    PointF& moved = atStart ? b.p0 : b.p3;
    const PointF toward = atStart ? b.p1 : b.p2;
    const float dist = CurveMath::Distance(moved, toward);
    if (dist == 0) return;  // a control point on the end: no direction to move in
    moved = {moved.X + (toward.X - moved.X) * length / dist, moved.Y + (toward.Y - moved.Y) * length / dist};
}

}  // namespace zelkar::graphics
