/*
 * Works outward from one finder pattern to the outline of the symbol it may belong to. Locate
 * makes up to four passes with TryLocate, which tries the finder's corner modules in turn:
 * BuildGeometry orders the corners, counts timing modules along both sides and extends the
 * finder's outer edges by that count, and VerifyQuietZones then accepts or rejects the outline.
 * The finder is shared by pointer with the geometry and its axis cuts supply the module sizes, so
 * replacing the cuts between passes changes the later measurements.
 */
#include "recognition/qr/micro_qr_locator.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "recognition/qr/qr_corner_estimator.hpp"
#include "recognition/qr/qr_grid_sampler.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "recognition/qr/qr_guards.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

using G = QrFinderGeometry;

// Symbol sides of 11, 13, 15 and 17 modules less the finder's 7. The order matters: the index plus
// one is the version.
constexpr std::array<int32_t, 4> kSideCounts = {4, 6, 8, 10};

double Distance(PointF a, PointF b) { return Geometry2D::DistanceF(a.X, a.Y, b.X, b.Y); }

// The index of the point nearest (or farthest from) the reference, the first on ties.
size_t Extreme(const std::vector<PointF>& points, PointF reference, bool farthest) {
    size_t best = 0;
    // An empty list would give 0, which is no valid index; the callers here pass four points.
    for (size_t i = 1; i < points.size(); ++i) {
        const double d = Distance(points[i], reference), b = Distance(points[best], reference);
        if (farthest ? d > b : d < b) best = i;
    }
    return best;
}

}  // namespace

std::optional<MicroQrGeometry> MicroQrLocator::Locate(const QrFinderPatternPtr& finder, const GrayImage& image) {
    if (auto g = TryLocate(finder, image)) return g;
    // Print or rules close to the symbol: a light margin under a module wide
    // is the quiet zone, before the finder is measured again.
    if (auto g = TryLocate(finder, image, kTightQuietZone)) return g;
    // This overwrites the caller's finder and is not undone when the later passes fail. Both
    // margins are then tried again, because corners, counts and outline all follow from the new
    // cuts.
    RemeasureFinder(*finder, image);
    if (auto g = TryLocate(finder, image)) return g;
    return TryLocate(finder, image, kTightQuietZone);
}

// The cuts are asked for at angle 0 and at a quarter turn, whatever angles the old ones had. Each
// is replaced on its own, so when one is not found its old cut stays beside the new one.
void MicroQrLocator::RemeasureFinder(QrFinderPattern& f, const GrayImage& image) {
    if (auto cut = QrFinderPatternFinder::FinderNear(image, f.CentreX, f.CentreY, 0, 0.7f * f.Primary().Width + 2))
        f.PrimaryCut = *cut;
    if (auto cut = QrFinderPatternFinder::FinderNear(image, f.CentreX, f.CentreY, Geometry2D::kHalfPi,
                                                     0.7f * f.Secondary().Width + 2))
        f.SecondaryCut = *cut;
}

bool MicroQrLocator::IsSquareFinder(const QrFinderPattern& f) {
    return Geometry2D::LineAngleDifference(G::LineThrough(f.Primary()), G::LineThrough(f.Secondary())) >=
           7 * Geometry2D::kPi / 16;
}

// Steps from the centre both ways along the primary axis, then from each of those points both ways
// along the secondary. Both steps use the primary width: at width 70, k = 3 gives 30 pixels and k
// = 3.5 gives 35, the finder's outer edge. The order of the result is no promise of a walk round
// the square, so OrderCorners sorts out the roles.
std::vector<PointF> MicroQrLocator::FinderCornerPoints(const QrFinderPattern& f, double k) {
    const double x = k * f.Primary().Width / 7.0;
    const PointPair p = Geometry2D::PointsAlongLine(G::LineThrough(f.Primary()), x, f.CentreX, f.CentreY);
    const LineEquation across = G::LineThrough(f.Secondary());
    const PointPair a = Geometry2D::PointsAlongLine(across, x, p.First.X, p.First.Y);
    const PointPair b = Geometry2D::PointsAlongLine(across, x, p.Second.X, p.Second.Y);
    return {a.First, a.Second, b.First, b.Second};
}

MicroQrCornerCandidate MicroQrLocator::OrderCorners(const std::vector<PointF>& points, PointF reference) {
    if (points.size() != 4) throw ArgumentException("Four corner points are needed.");
    MicroQrCornerCandidate o;
    o.Near = points[Extreme(points, reference, false)];
    o.Far = points[Extreme(points, o.Near, true)];
    std::vector<PointF> sides;
    // A point within one pixel of Near or Far counts as that point again, so corners that collapse
    // onto each other leave fewer than two sides and end in the exception.
    for (const PointF& p : points)
        if (std::min(Distance(p, o.Near), Distance(p, o.Far)) > 1) sides.push_back(p);
    if (sides.size() != 2) throw ArgumentException("The corner points do not form a quadrilateral.");
    // The sign fixes which side is A. With y downwards, Near (0, 0), (10, 0) and (0, 10) give
    // +100, so A is (10, 0): Near, A, Far, B run clockwise at any rotation.
    const float cross = (sides[0].X - o.Near.X) * (sides[1].Y - o.Near.Y) - (sides[0].Y - o.Near.Y) * (sides[1].X - o.Near.X);
    o.SideA = cross >= 0 ? sides[0] : sides[1];
    o.SideB = cross >= 0 ? sides[1] : sides[0];
    return o;
}

std::optional<MicroQrGeometry> MicroQrLocator::TryLocate(const QrFinderPatternPtr& finder, const GrayImage& image,
                                                         double quietModules) {
    if (!IsSquareFinder(*finder)) return std::nullopt;
    const std::vector<PointF> points = FinderCornerPoints(*finder, 3);
    std::optional<MicroQrGeometry> best;
    for (const PointF& c : points) {
        // The corner is itself one of the points, so it becomes Near at distance zero. Of two
        // outlines with equal versions the first is kept.
        auto g = BuildGeometry(finder, points, c, image);
        if (g && VerifyQuietZones(*g, image, quietModules) && (!best || g->Version > best->Version))
            best = std::move(g);
    }
    return best;
}

std::optional<MicroQrGeometry> MicroQrLocator::BuildGeometry(const QrFinderPatternPtr& finder,
                                                             const std::vector<PointF>& points, PointF corner,
                                                             const GrayImage& image) {
    const MicroQrCornerCandidate o = OrderCorners(points, corner);
    const int32_t nA = CountTimingModules(*finder, image, o.Near, o.SideA);
    const int32_t nB = CountTimingModules(*finder, image, o.Near, o.SideB);
    // Both sides hold timing modules; where one fades out early (a tilt, a
    // worn edge), the longer count is the symbol's, one size step apart at most.
    if (nA <= 0 || nB <= 0 || std::abs(nA - nB) > 2) return std::nullopt;
    MicroQrGeometry g;
    g.Finder = finder;
    // Counts of 6 and 4 give 6, hence version 2; 8 and 4 were already turned away. Both are
    // entries of the size table, so the version lookup cannot fail here.
    g.Count = std::max(nA, nB);
    g.Version = NearestSideIndex(g.Count, 1.1);
    const std::vector<PointF> outer = FinderCornerPoints(*finder, 3.5);
    // Counting ran through module centres, but the outline needs the outer edge. The same ordering
    // rule on the larger square keeps its sides A and B matched to those just counted.
    const MicroQrCornerCandidate q = OrderCorners(outer, outer[Extreme(outer, o.Near, false)]);
    const LineEquation sideA = G::LineBetween(q.Near, q.SideA), sideB = G::LineBetween(q.Near, q.SideB);
    const FinderAxisPair pair = G::AxisPairFor(*finder, sideA);
    const double la = Geometry2D::Distance(pair.Along.Start(), pair.Along.End());
    const double lb = Geometry2D::Distance(pair.Across.Start(), pair.Across.End());
    g.FinderCorner = q.Near;
    // With la = 69 a module is (69 + 1) / 7 = 10 pixels, so a count of 6 puts the end 60 pixels
    // beyond the finder's outer corner. Each side uses the cut that belongs to its own direction.
    g.SideAEnd = G::PointAlongLine(sideA, false, (la + 1) / 7 * g.Count, q.SideA.X, q.SideA.Y, q.Near.X, q.Near.Y);
    g.SideBEnd = G::PointAlongLine(sideB, false, (lb + 1) / 7 * g.Count, q.SideB.X, q.SideB.Y, q.Near.X, q.Near.Y);
    const LineEquation alongA = G::LineBetween(g.FinderCorner, g.SideAEnd);
    const LineEquation alongB = G::LineBetween(g.FinderCorner, g.SideBEnd);
    PointF far;
    if (Geometry2D::IntersectLines(Geometry2D::LineAtAngle(alongA.Angle, g.SideBEnd.X, g.SideBEnd.Y),
                                   Geometry2D::LineAtAngle(alongB.Angle, g.SideAEnd.X, g.SideAEnd.Y), far))
        g.FarCorner = far;
    return g;
}

// Starts at the centre of the finder's corner module and looks 13 modules on: the largest symbol
// ends 10.5 modules from there, which leaves room for the light run that stops the count.
int32_t MicroQrLocator::CountTimingModules(const QrFinderPattern& finder, const GrayImage& image, PointF n, PointF s) {
    const LineEquation line = G::LineBetween(n, s);
    const FinderAxisPair pair = G::AxisPairFor(finder, line);
    const double m = pair.Along.Width / 7.0, m2 = pair.Across.Width / 7.0;
    const PointF e = G::PointAlongLine(line, false, 13 * m, s.X, s.Y, n.X, n.Y);
    // Runs count the pixels of a Bresenham line, one per step of the longer
    // axis: a module is shorter in them on an oblique line.
    const double dx = std::fabs(e.X - s.X), dy = std::fabs(e.Y - s.Y), length = std::hypot(dx, dy);
    // At 45 degrees a 10 pixel module covers only about 7.1 steps.
    const double steps = length > 0 ? m * std::max(dx, dy) / length : m;
    int32_t h = -1;
    for (const PixelRunList& runs : G::RunListsAlong(image, s, e, m2)) h = std::max(h, CountTimingRuns(runs, steps, 0.25));
    // The longest count wins, since damage shortens it. One module too many or too few is
    // tolerated: 3 becomes 4 and 11 becomes 10, while 2 and 12 are rejected. Ties go to the
    // smaller size, so 5 becomes 4.
    const int32_t i = NearestSideIndex(h, 1.1);
    return i < 1 ? -1 : kSideCounts[static_cast<size_t>(i - 1)];
}

int32_t MicroQrLocator::CountTimingRuns(const PixelRunList& runs, double m, double tolerance) {
    if (runs.size() < 2 || !(m > 0)) return -1;
    // A dark first run is the rest of the finder's corner module and is not counted; counting
    // begins with the light module after it and must begin light.
    size_t start = runs[0]->Colour != 0 ? 0 : 1;
    if (runs[start]->Colour == 0) return -1;
    // Blur widens every dark run by as much as it narrows the light ones:
    // take the spread of the runs shorter than 1.75 modules off again.
    double dark = 0, light = 0;
    int32_t darkCount = 0, lightCount = 0;
    for (size_t i = start; i < runs.size() && runs[i]->Length < 1.75 * m; ++i) {
        if (runs[i]->Colour == 0) {
            dark += runs[i]->Length;
            ++darkCount;
        } else {
            light += runs[i]->Length;
            ++lightCount;
        }
    }
    // Dark runs averaging 12 and light ones 8 give a spread of 2, and both come out as 10. The
    // limit of half a module keeps odd runs from distorting the correction.
    const double spread =
        darkCount > 0 && lightCount > 0 ? std::clamp((dark / darkCount - light / lightCount) / 2, -m / 2, m / 2) : 0.0;
    int32_t count = 0;
    for (size_t i = start; i < runs.size(); ++i) {
        const double length = runs[i]->Length + (runs[i]->Colour == 0 ? -spread : spread);
        const double d = std::fabs(length - m);
        // The fixed 1.5 pixels matter for modules under 6 pixels, where a quarter module is less
        // than rounding can cost. The first misfit ends the count, normally the long light run of
        // the quiet zone.
        if (!(d <= 1.5 || d / m < tolerance)) break;
        ++count;
    }
    return count;
}

int32_t MicroQrLocator::NearestSideIndex(double value, double tolerance) {
    size_t best = 0;
    for (size_t i = 1; i < kSideCounts.size(); ++i)
        if (std::fabs(value - kSideCounts[i]) < std::fabs(value - kSideCounts[best])) best = i;
    return std::fabs(value - kSideCounts[best]) > tolerance ? -1 : static_cast<int32_t>(best) + 1;
}

// Only the area inside the outline enters the histogram, so the surroundings do not shift the
// threshold. The four corners must be passed in the order of the rectangle's corners.
int32_t MicroQrLocator::SymbolThreshold(const MicroQrGeometry& g, const GrayImage& image) {
    const int32_t w = qrguard::WarpSide(Distance(g.FinderCorner, g.SideAEnd), image);
    const int32_t h = qrguard::WarpSide(Distance(g.FinderCorner, g.SideBEnd), image);
    return Binarizer::OtsuThreshold(QrCornerEstimator::WarpedHistogram(
        image, w, h,
        QrGridSampler::RectangleToQuad(static_cast<float>(w - 1), static_cast<float>(h - 1),
                                       {g.FinderCorner, g.SideAEnd, g.FarCorner, g.SideBEnd})));
}

// The strip tested lies outside the side from corner to otherEnd, not the one to sideEnd: both its
// ends are moved outward, away from sideEnd and far, by at least a pixel.
double MicroQrLocator::QuietZoneLightness(const MicroQrGeometry& g, PointF corner, PointF sideEnd, PointF otherEnd,
                                          PointF far, const GrayImage& image, int32_t threshold, double modules) {
    const LineEquation side = G::LineBetween(corner, sideEnd);
    const FinderAxisPair pair = G::AxisPairFor(*g.Finder, side);
    const double d1 = std::max(1.0, modules * pair.Along.Width / 7);
    const double d2 = std::max(1.0, modules * pair.Across.Width / 7);
    const PointF p = G::PointAlongLine(side, false, d1, corner.X, corner.Y, sideEnd.X, sideEnd.Y);
    const PointF q = G::PointAlongLine(G::LineBetween(otherEnd, far), false, d2, otherEnd.X, otherEnd.Y, far.X, far.Y);
    const Point a = Geometry2D::RoundPoint(p.X, p.Y), b = Geometry2D::RoundPoint(q.X, q.Y);
    qrguard::LinePoints(a, b, image);
    const GrayImage strip = ImageOps::SampleLine(image, a, b, 255);
    int32_t light = 0;
    for (uint8_t v : strip.Pixels)
        if (v > threshold) ++light;
    return static_cast<double>(light) / static_cast<double>(strip.Pixels.size());
}

bool MicroQrLocator::VerifyQuietZones(const MicroQrGeometry& g, const GrayImage& image, double modules) {
    const int32_t threshold = SymbolThreshold(g, image);
    const double s1 =
        QuietZoneLightness(g, g.FinderCorner, g.SideAEnd, g.SideBEnd, g.FarCorner, image, threshold, modules);
    const double s2 =
        QuietZoneLightness(g, g.FinderCorner, g.SideBEnd, g.SideAEnd, g.FarCorner, image, threshold, modules);
    // The average is stricter than either side alone: 0.86 and 0.96 pass, 0.87 and 0.88 do not.
    return s1 >= 0.85 && s2 >= 0.85 && (s1 + s2) / 2 >= 0.9;
}

}  // namespace zelkar::recognition
