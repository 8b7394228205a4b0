/*
 * Keeps a clip as two descriptions, a pixel region and a path, and converts path geometries to
 * raster paths and raster paths to point lists. The combining methods work on the region; the path
 * stays readable until a real region operation runs, after which GetPath throws. Where one operand
 * contains the other, Intersect and Union keep or copy a whole record, and with it a path that
 * still fits. Geometries are converted by a visitor that writes into the raster path as their
 * figures are walked.
 */
#include "graphics/clip_region.hpp"

#include <cmath>

#include "graphics/curve_math.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

void GraphicsPath::AddRectangle(float x, float y, float width, float height) {
    path_.AddRect(raster::Rect::FromXYWH(x, y, width, height));
}

// ---- ClipRegion

ClipRegion::ClipRegion()
    : region_(raster::IRect::FromXYWH(kInfiniteOrigin, kInfiniteOrigin, kInfiniteSize, kInfiniteSize)) {
    path_.AddRectangle(static_cast<float>(kInfiniteOrigin), static_cast<float>(kInfiniteOrigin),
                       static_cast<float>(kInfiniteSize), static_cast<float>(kInfiniteSize));
}

// The delegated constructor sets up the infinite clip, then region and path are both replaced. A
// path with empty bounds or a non-finite coordinate gives an empty region, but it is still stored
// and GetPath still returns it.
ClipRegion::ClipRegion(const GraphicsPath& path) : ClipRegion() {
    const raster::Rect b = path.NativePath().Bounds();
    if (b.IsEmpty() || !path.NativePath().IsFinite()) {
        region_.SetEmpty();
    } else {
        // Rounding outwards keeps partly covered edge pixels inside the limit: left 1.5 becomes 1
        // and right 3.2 becomes 4. lo stops at -4194304 and hi at 4194304, the edges of the
        // infinite clip.
        auto lo = [](float v) { return static_cast<int32_t>(std::max(std::floor(double{v}), double{kInfiniteOrigin})); };
        auto hi = [](float v) { return static_cast<int32_t>(std::min(std::ceil(double{v}), -double{kInfiniteOrigin})); };
        const raster::Region limit(raster::IRect{lo(b.left), lo(b.top), hi(b.right), hi(b.bottom)});
        region_.SetPath(path.NativePath(), limit);
    }
    path_ = path;
}

const GraphicsPath& ClipRegion::GetPath() const {
    if (pathInvalid_) throw InvalidOperationException("The clip region is no longer described by a path.");
    return path_;
}

void ClipRegion::Intersect(const ClipRegion* other) {
    if (other == nullptr) ThrowArgumentNull("region");
    // If this region contains the other, the intersection is the other, so its whole record is
    // taken over, path and invalid flag included. In the reverse case nothing changes and the path
    // stays as it was.
    if (region_.Contains(other->region_)) {
        *this = *other;
    } else if (!other->region_.Contains(region_)) {
        region_.Op(other->region_, raster::RegionOp::Intersect);
        pathInvalid_ = true;
    }
}

void ClipRegion::Union(const ClipRegion* other) {
    if (other == nullptr) ThrowArgumentNull("region");
    if (region_.Contains(other->region_)) return;
    // Copying the larger record also copies its flag, so GetPath may begin to work again here, or
    // cease to.
    if (other->region_.Contains(region_)) {
        *this = *other;
        return;
    }
    region_.Op(other->region_, raster::RegionOp::Union);
    pathInvalid_ = true;
}

// There is no containment shortcut here: the path becomes invalid even when the operation leaves
// the region as it was.
void ClipRegion::Combine(const ClipRegion* other, raster::RegionOp op) {
    if (other == nullptr) ThrowArgumentNull("region");
    region_.Op(other->region_, op);
    pathInvalid_ = true;
}

void ClipRegion::Xor(const ClipRegion* other) { Combine(other, raster::RegionOp::Xor); }
void ClipRegion::Exclude(const ClipRegion* other) { Combine(other, raster::RegionOp::Difference); }
void ClipRegion::Complement(const ClipRegion* other) { Combine(other, raster::RegionOp::ReverseDifference); }

// ---- RasterPathConverter

namespace {

// The first point of a figure must become a move and later ones lines. BeginFigure takes no point,
// so startPending_ holds the move back until To receives one.
class PathBuilder final : public GeometryVisitor {
public:
    explicit PathBuilder(raster::Path& path) : path_(path) {}

    bool BeginFigure(PathFigure&) override {
        startPending_ = true;
        return true;
    }
    bool EndFigure(PathFigure& figure) override {
        // A flag still pending means the figure had no points, so nothing is written for it, not
        // even a close.
        if (!startPending_ && figure.closed) path_.Close();
        return true;
    }
    bool VisitPolyline(PolylineSegment& segment) override {
        for (const PointF& p : segment.points) To(p);
        return true;
    }
    bool VisitBezier(BezierSegment& s) override {
        // Within a started figure this draws a line to p0, of zero length when the curve begins at
        // the current point.
        To(s.p0);
        path_.CubicTo(s.p1.X, s.p1.Y, s.p2.X, s.p2.Y, s.p3.X, s.p3.Y);
        return true;
    }

private:
    void To(PointF p) {
        if (startPending_) {
            path_.MoveTo(p.X, p.Y);
            startPending_ = false;
        } else {
            path_.LineTo(p.X, p.Y);
        }
    }
    raster::Path& path_;
    bool startPending_ = false;
};

}  // namespace

raster::Path RasterPathConverter::ToRasterPath(PathGeometry& geometry) {
    raster::Path path;
    path.SetFillType(geometry.fillMode == PathGeometry::kFillWinding ? raster::FillType::Winding
                                                                      : raster::FillType::EvenOdd);
    PathBuilder builder(path);
    geometry.Accept(builder);
    return path;
}

bool RasterPathConverter::HasSeveralContours(const raster::Path& path) {
    bool first = true, several = false;
    // The first verb only opens the first contour, so it is not counted. A return leaves just the
    // lambda; the walk continues.
    path.Iterate(true, [&](const raster::Path::Segment& s) {
        if (first) {
            first = false;
            return;
        }
        if (s.verb == raster::PathVerb::Move) several = true;
    });
    return several;
}

PointFList RasterPathConverter::FlattenToPoints(const raster::Path& path, bool severalAllowed) {
    PointFList points;
    if (!severalAllowed && HasSeveralContours(path)) return points;
    bool curved = false;
    for (raster::PathVerb v : path.Verbs()) {
        if (v == raster::PathVerb::Quad || v == raster::PathVerb::Cubic) curved = true;
    }
    if (curved) {
        raster::PathMeasure measure(path, false, 1);
        const float length = measure.Length();
        const int32_t n = static_cast<int32_t>(length);
        raster::Point pos, tan, last{0, 0};
        if (n <= 0) {
            // Shorter than one unit: its start point alone.
            if (measure.GetPosTan(0, &pos, &tan)) points.Add(pos.x, pos.y);
            return points;
        }
        for (int32_t i = 0; i <= n; ++i) {
            // The spacing is stretched so that the last sample falls on the end: length 10.5 gives
            // n = 10 and steps of 1.05.
            const float d = static_cast<float>(i) * length / static_cast<float>(n);
            if (!measure.GetPosTan(d, &pos, &tan)) continue;
            // A sample is kept only if its tangent differs from the previous sample's, so a
            // straight stretch adds just its first one. The zero start value of last lets the
            // first sample through.
            if (std::fabs(tan.x - last.x) >= 1e-10 || std::fabs(tan.y - last.y) >= 1e-10) points.Add(pos.x, pos.y);
            last = tan;
        }
        return points;
    }
    bool any = false;
    PointF kept;
    for (const raster::Point& p : path.Points()) {
        const PointF q{p.x, p.y};
        // The distance is taken from the last kept point, so small steps add up: with x at 0,
        // 0.0006 and 0.0012 the second is dropped and the third kept.
        if (any && CurveMath::Distance(kept, q) < 0.001f) continue;
        points.Add(q);
        kept = q;
        any = true;
    }
    return points;
}

}  // namespace zelkar::graphics
