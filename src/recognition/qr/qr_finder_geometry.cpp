/*
 * Turns the centres and axis cuts of finder patterns into lines, module sizes, side lengths and
 * corner quadrilaterals. The side estimates, the square test and the corner quadrilateral first
 * ask AxisPairFor which of a pattern's two cuts runs along a direction, then read that cut's width
 * as 7 modules. Nothing is stored between calls and no pattern is changed.
 */
#include "recognition/qr/qr_finder_geometry.hpp"

#include <cmath>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/qr/micro_qr_locator.hpp"

namespace zelkar::recognition {

namespace {

double Distance(PointF a, PointF b) { return Geometry2D::DistanceF(a.X, a.Y, b.X, b.Y); }

}  // namespace

LineEquation QrFinderGeometry::LineThrough(const QrFinderRowHit& cut) {
    LineEquation line;
    line.SetFromPoints(cut.Start(), cut.End());
    return line;
}

LineEquation QrFinderGeometry::LineBetween(PointF a, PointF b) {
    LineEquation line;
    line.SetFromPointsF(a.X, a.Y, b.X, b.Y);
    return line;
}

// The cut whose angle differs less from the line's becomes Along: differences of 1.2 for the
// primary and 0.1 for the secondary pick the secondary. The pair holds copies, so a caller that
// replaces a cut needs AlongIsPrimary to find it in the pattern.
FinderAxisPair QrFinderGeometry::AxisPairFor(const QrFinderPattern& pattern, const LineEquation& line) {
    const QrFinderRowHit& primary = pattern.Primary();
    const QrFinderRowHit& secondary = pattern.Secondary();
    const float dA = static_cast<float>(Geometry2D::AngleDifference(line.Angle, LineThrough(primary).Angle));
    const float dB = static_cast<float>(Geometry2D::AngleDifference(line.Angle, LineThrough(secondary).Angle));
    if (dA > dB) return {secondary, primary, pattern.CentreX, pattern.CentreY, false};
    return {primary, secondary, pattern.CentreX, pattern.CentreY, true};
}

// The pairing depends on `first` alone; `second` is only handed back as the Across line, and
// ignored without `useGiven`.
FinderAxisLines QrFinderGeometry::AxisLines(const QrFinderPattern& pattern, const LineEquation& first,
                                            const LineEquation& second, bool useGiven) {
    const FinderAxisPair pair = AxisPairFor(pattern, first);
    if (useGiven) return {pair.Along, first, pair.Across, second};
    return {pair.Along, LineThrough(pair.Along), pair.Across, LineThrough(pair.Across)};
}

PointF QrFinderGeometry::PointAlongLine(const LineEquation& line, bool nearer, double d, float x, float y, float tx,
                                        float ty) {
    const PointPair pair = Geometry2D::PointsAlongLine(line, d, x, y);
    const double d1 = Geometry2D::DistanceF(pair.First.X, pair.First.Y, tx, ty);
    const double d2 = Geometry2D::DistanceF(pair.Second.X, pair.Second.Y, tx, ty);
    if (nearer) return d2 < d1 ? pair.Second : pair.First;
    return d1 < d2 ? pair.Second : pair.First;
}

// Two widths of 7 modules sum to 14 modules. The centres lie 3.5 modules inside the outer edges,
// hence the 7 added: widths of 28 and 28 give 4 pixels a module, and centres 56 pixels apart give
// 14 + 7 = 21 modules.
SideEstimate QrFinderGeometry::EstimateSide(const QrFinderPattern& p, const QrFinderPattern& q) {
    const LineEquation line = LineBetween(p.Centre(), q.Centre());
    const double wP = AxisPairFor(p, line).Along.Width;
    const double wQ = AxisPairFor(q, line).Along.Width;
    const double m = (wP + wQ) / 14.0;
    return {static_cast<float>(Distance(p.Centre(), q.Centre()) / m + 7), static_cast<float>(m)};
}

SideEstimate QrFinderGeometry::ModuleSizeForDimension(float n, PointF p, PointF q) {
    // Negated so that a NaN dimension ends here too; 7 itself would divide by zero below.
    if (!(n > 7.0f)) return {n, 0.0f};
    return {n, static_cast<float>((Distance(p, q) + 1) / (static_cast<double>(n) - 7))};
}

TripleDimension QrFinderGeometry::EstimateDimension(const QrFinderPattern& a, const QrFinderPattern& b,
                                                    const QrFinderPattern& c) {
    // Both sides share one dimension, but each gets a module size from its own length, so the two
    // can differ in a stretched picture. Estimates of 21 and 23 give 22.
    const float n = (EstimateSide(a, b).Dimension + EstimateSide(a, c).Dimension) * 0.5f;
    TripleDimension d;
    d.Dimension = n;
    d.ModuleToSecond = ModuleSizeForDimension(n, a.Centre(), b.Centre()).ModuleSize;
    d.ModuleToThird = ModuleSizeForDimension(n, a.Centre(), c.Centre()).ModuleSize;
    return d;
}

bool QrFinderGeometry::IsSquareTriple(const QrFinderTriple& t) {
    const QrFinderPattern &a = *t.TopLeft, &b = *t.TopRight, &c = *t.BottomLeft;
    const double angle = Geometry2D::VertexAngleF(a.CentreX, a.CentreY, b.CentreX, b.CentreY, c.CentreX, c.CentreY);
    const LineEquation ab = LineBetween(a.Centre(), b.Centre());
    const LineEquation ac = LineBetween(a.Centre(), c.Centre());
    const float wAB = (AxisPairFor(a, ab).Along.Width + AxisPairFor(b, ab).Along.Width) / 2.0f;
    const float wAC = (AxisPairFor(a, ac).Along.Width + AxisPairFor(c, ac).Along.Width) / 2.0f;
    const float w = std::max(wAB, wAC);
    const float dAB = static_cast<float>(Distance(a.Centre(), b.Centre())) + 1;
    const float dAC = static_cast<float>(Distance(a.Centre(), c.Centre())) + 1;
    // Each length is brought to the scale of the wider cuts, so a stretch along one side cancels
    // out: lengths 140 and 70 with widths 28 and 14 both become 140, and e is 0.
    const float sAB = dAB / wAB * w, sAC = dAC / wAC * w;
    const float e = std::fabs(sAB - sAC) / std::max(sAB, sAC);
    const float hyp = std::sqrt(dAB * dAB + dAC * dAC);
    const float bc = static_cast<float>(Distance(b.Centre(), c.Centre())) + 1;
    const float f = std::fabs(hyp - bc) / std::max(hyp, bc);
    // The angle is in radians: it may miss a right angle by about 5 degrees, whichever way the
    // triple turns.
    return f <= 0.05f && e <= 0.08726646f && std::fabs(Geometry2D::kHalfPi - std::fabs(angle)) <= 0.0872664600610733;
}

double QrFinderGeometry::PatternModuleSize(const QrFinderPattern& p) {
    return (p.Primary().Width / 7.0 + p.Secondary().Width / 7.0) * 0.5;
}

double QrFinderGeometry::TripleModuleSize(const QrFinderTriple& t) {
    return (PatternModuleSize(*t.TopLeft) + PatternModuleSize(*t.TopRight) + PatternModuleSize(*t.BottomLeft)) / 3.0;
}

bool QrFinderGeometry::TripleModulesLargeEnough(const QrFinderTriple& t) { return TripleModuleSize(t) >= 2.1; }

bool QrFinderGeometry::FinderModulesLargeEnough(const MicroQrGeometry& g) {
    return PatternModuleSize(*g.Finder) >= 2.1;
}

QuadrilateralF QrFinderGeometry::FinderModuleQuad(const QrFinderPattern& pattern, PointF c, PointF p1, PointF p3,
                                                  PointF p2, int32_t n1, int32_t n3) {
    const LineEquation l1 = LineBetween(c, p1);
    const FinderAxisPair pair = AxisPairFor(pattern, l1);
    const double a = pair.Along.Width / 7.0 * n1;
    const double b = pair.Across.Width / 7.0 * n3;
    const PointF o = PointAlongLine(l1, true, a, c.X, c.Y, p1.X, p1.Y);
    const PointF q = PointAlongLine(LineBetween(c, p3), true, b, c.X, c.Y, p3.X, p3.Y);
    const double theta = Geometry2D::VertexAngleF(c.X, c.Y, o.X, o.Y, q.X, q.Y);
    // The parallelogram's diagonal from c, by the law of cosines with the supplement of the angle
    // at c: sides 3 and 4 at a right angle give 5.
    const double diagonal = std::sqrt(a * a + b * b - 2 * a * b * std::cos(Geometry2D::kPi - std::fabs(theta)));
    const PointF r = PointAlongLine(LineBetween(c, p2), true, diagonal, c.X, c.Y, p2.X, p2.Y);
    return {c, o, r, q};
}

// One step forward turns (A, B, C, D) into (B, C, D, A), one back into (D, A, B, C). Zero or fewer
// steps change nothing.
QuadrilateralF QrFinderGeometry::RotateQuad(const QuadrilateralF& q, int32_t steps, bool forward) {
    QuadrilateralF r = q;
    for (int32_t i = 0; i < steps; ++i)
        r = forward ? QuadrilateralF{r.Second, r.Third, r.Fourth, r.First}
                    : QuadrilateralF{r.Fourth, r.First, r.Second, r.Third};
    return r;
}

}  // namespace zelkar::recognition
