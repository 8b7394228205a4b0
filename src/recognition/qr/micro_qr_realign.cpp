// A Micro QR geometry corrected by the last module of each timing pattern.
#include <array>
#include <cmath>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/scan_run_analysis.hpp"
#include "recognition/qr/micro_qr_locator.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_tables.hpp"
#include "util/grids.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

bool Dark(const GrayImage& image, PointF p, int32_t threshold) {
    const Point q = Geometry2D::RoundPoint(p.X, p.Y);
    return GrayPixelAccess::GetPixel(image, q.X, q.Y) <= threshold;
}

// The centre of the last timing module of a side: along the side, the middle
// of the dark run nearest to it on the line the timing count follows (from
// the finder's corner module at `near` through `side`); across it, half a
// module in from the symbol's outer edge, `outward` pointing out.
std::optional<PointF> TimingEnd(PointF near, PointF side, PointF outward, int32_t count, double m,
                                const GrayImage& image, int32_t threshold) {
    const LineEquation line = QrFinderGeometry::LineBetween(near, side);
    const PointF end = QrFinderGeometry::PointAlongLine(line, false, 13 * m, side.X, side.Y, near.X, near.Y);
    const Point from = Geometry2D::RoundPoint(side.X, side.Y), to = Geometry2D::RoundPoint(end.X, end.Y);
    const std::vector<Point> points = ImageOps::LinePoints(from, to);
    // The strip at its own threshold, as the timing count reads it.
    const PixelRunList runs = QrFinderGeometry::RunListsOfSegment(from, to, image).front();
    // The dark run nearest to where the last timing module lies, `count`
    // modules beyond the finder's corner module.
    const PixelRun* last = nullptr;
    double bestDistance = m;
    const double expected = count * m * static_cast<double>(points.size()) /
                            std::max(1.0, Geometry2D::DistanceF(side.X, side.Y, end.X, end.Y) + 1);
    for (const auto& run : runs) {
        if (run->Colour != 0) continue;
        const double d = std::fabs(run->Start + (run->Length - 1) / 2.0 - expected);
        if (d < bestDistance) {
            bestDistance = d;
            last = run.get();
        }
    }
    if (last == nullptr) return std::nullopt;
    const Point a = points[static_cast<size_t>(last->Start)], b = points[static_cast<size_t>(last->Start + last->Length - 1)];
    const PointF mid{(a.X + b.X) / 2.0f, (a.Y + b.Y) / 2.0f};
    // A dark sample near the line, then outward to the first light one: the edge.
    const float mf = static_cast<float>(m);
    auto darkAt = [&](float t) { return Dark(image, {mid.X + outward.X * t, mid.Y + outward.Y * t}, threshold); };
    std::optional<float> start;
    for (float d = 0; d <= 0.75f * mf && !start; d += 0.25f) {
        if (darkAt(d)) start = d;
        else if (darkAt(-d)) start = -d;
    }
    if (!start) return std::nullopt;
    for (float t = *start; t <= *start + 2.0f * mf; t += 0.25f) {
        if (!darkAt(t)) {
            const float c = t - 0.5f * mf;
            return PointF{mid.X + outward.X * c, mid.Y + outward.Y * c};
        }
    }
    return std::nullopt;
}

PointF Unit(PointF from, PointF to) {
    const float dx = to.X - from.X, dy = to.Y - from.Y, length = std::hypot(dx, dy);
    return length > 0 ? PointF{dx / length, dy / length} : PointF{0, 0};
}

}  // namespace

MicroQrGeometry MicroQrLocator::ResizedTo(const MicroQrGeometry& g, int32_t version) {
    if (g.Version == version || g.Version < 1) return g;
    const float factor = static_cast<float>(QrTables::MicroSymbolSize(version)) /
                         static_cast<float>(QrTables::MicroSymbolSize(g.Version));
    MicroQrGeometry r = g;
    r.Version = version;
    r.Count = QrTables::MicroSymbolSize(version) - 7;
    const PointF c = g.FinderCorner;
    r.SideAEnd = {c.X + (g.SideAEnd.X - c.X) * factor, c.Y + (g.SideAEnd.Y - c.Y) * factor};
    r.SideBEnd = {c.X + (g.SideBEnd.X - c.X) * factor, c.Y + (g.SideBEnd.Y - c.Y) * factor};
    r.FarCorner = {r.SideAEnd.X + r.SideBEnd.X - c.X, r.SideAEnd.Y + r.SideBEnd.Y - c.Y};
    return r;
}

std::optional<MicroQrGeometry> MicroQrLocator::RealignFromTiming(const MicroQrGeometry& g, int32_t version,
                                                                 const GrayImage& image) {
    const float side = static_cast<float>(QrTables::MicroSymbolSize(version));
    const double m = (Geometry2D::DistanceF(g.FinderCorner.X, g.FinderCorner.Y, g.SideAEnd.X, g.SideAEnd.Y) +
                      Geometry2D::DistanceF(g.FinderCorner.X, g.FinderCorner.Y, g.SideBEnd.X, g.SideBEnd.Y)) /
                     (2 * side);
    if (!(m >= 1)) return std::nullopt;
    const int32_t threshold = SymbolThreshold(g, image);
    // The finder's corner module at the symbol's corner, as the timing count takes it.
    const std::vector<PointF> corners = FinderCornerPoints(*g.Finder, 3);
    PointF nearest = corners[0];
    for (const PointF& p : corners)
        if (Geometry2D::DistanceF(p.X, p.Y, g.FinderCorner.X, g.FinderCorner.Y) <
            Geometry2D::DistanceF(nearest.X, nearest.Y, g.FinderCorner.X, g.FinderCorner.Y))
            nearest = p;
    const MicroQrCornerCandidate c = OrderCorners(corners, nearest);
    const int32_t count = static_cast<int32_t>(side) - 7;
    const auto a = TimingEnd(c.Near, c.SideA, Unit(c.SideB, c.Near), count, m, image, threshold);
    const auto b = TimingEnd(c.Near, c.SideB, Unit(c.SideA, c.Near), count, m, image, threshold);
    if (!a || !b) return std::nullopt;
    // The affine map through the finder centre (3.5, 3.5) and the two timing
    // ends (side - 0.5, 0.5) and (0.5, side - 0.5).
    const PointF f = g.Finder->Centre();
    const double p = side - 4, q = -3, det = p * p - q * q;
    const double ax = a->X - f.X, ay = a->Y - f.Y, bx = b->X - f.X, by = b->Y - f.Y;
    const double ux = (p * ax - q * bx) / det, uy = (p * ay - q * by) / det;
    const double vx = (p * bx - q * ax) / det, vy = (p * by - q * ay) / det;
    auto at = [&](double u, double v) {
        return PointF{static_cast<float>(f.X + (u - 3.5) * ux + (v - 3.5) * vx),
                      static_cast<float>(f.Y + (u - 3.5) * uy + (v - 3.5) * vy)};
    };
    MicroQrGeometry r = g;
    r.Version = version;
    r.FinderCorner = at(0, 0);
    r.SideAEnd = at(side, 0);
    r.FarCorner = at(side, side);
    r.SideBEnd = at(0, side);
    return r;
}

}  // namespace zelkar::recognition
