// The four outer corners of a finder triple, the fourth refined from an
// alignment pattern when one is found.
#include <cmath>
#include <exception>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_finder_grouper.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

using G = QrFinderGeometry;

double Distance(PointF a, PointF b) { return Geometry2D::DistanceF(a.X, a.Y, b.X, b.Y); }

PointF Intersect(const LineEquation& a, const LineEquation& b) {
    PointF p;
    Geometry2D::IntersectLines(a, b, p);  // (-1000000, -1000000) for parallel lines
    return p;
}

}  // namespace

void QrFinderGrouper::RefineTriples(std::vector<QrFinderTriple>& triples, const GrayImage& image) {
    for (QrFinderTriple& t : triples) {
        try {
            // The order matters: RefineFourthCorner searches around the BottomRightCorner that
            // EstimateCorners sets. If the refinement throws, the estimate stays.
            EstimateCorners(t);
            RefineFourthCorner(t, image);
        } catch (const std::exception&) {
            // The triple keeps the corners it had; decoding it will tell.
        }
    }
}

// Places the fourth corner by completing a parallelogram from the outer corners. With centres (0,
// 0), (100, 0) and (0, 100) and finders 70 wide, d0 is (100, 100), the outer corners are (135,
// -35) and (-35, 135), and the bottom right becomes (135, 135).
void QrFinderGrouper::EstimateCorners(QrFinderTriple& t) {
    const QrFinderPattern &a = *t.TopLeft, &b = *t.TopRight, &c = *t.BottomLeft;
    const LineEquation lab = G::LineBetween(a.Centre(), b.Centre());
    const LineEquation lac = G::LineBetween(a.Centre(), c.Centre());
    const PointF d0 = Intersect(Geometry2D::LineAtAngle(lac.Angle, b.CentreX, b.CentreY),
                                Geometry2D::LineAtAngle(lab.Angle, c.CentreX, c.CentreY));
    t.TopLeftCorner = TopLeftOuterCorner(a, lab, lac, t.IsSquare, d0);
    t.TopRightCorner = OuterCornerOf(b, lab, lac, t.IsSquare, c.Centre());
    t.BottomLeftCorner = OuterCornerOf(c, lac, lab, t.IsSquare, b.Centre());
    double first = lac.Angle, second = lab.Angle;
    // Without IsSquare the directions come from the finders' own axes rather than from the lines
    // between the centres.
    if (!t.IsSquare) {
        first = G::LineThrough(G::AxisPairFor(b, G::LineBetween(a.Centre(), b.Centre())).Across).Angle;
        second = G::LineThrough(G::AxisPairFor(c, G::LineBetween(c.Centre(), a.Centre())).Across).Angle;
    }
    t.BottomRightCorner = Intersect(Geometry2D::LineAtAngle(first, t.TopRightCorner.X, t.TopRightCorner.Y),
                                    Geometry2D::LineAtAngle(second, t.BottomLeftCorner.X, t.BottomLeftCorner.Y));
}

PointF QrFinderGrouper::TopLeftOuterCorner(const QrFinderPattern& a, LineEquation lab, LineEquation lac, bool square,
                                           PointF d0) {
    const FinderAxisPair pair = G::AxisPairFor(a, G::LineBetween(a.Centre(), d0));
    if (!square) {
        lab = G::LineThrough(pair.Along);
        lac = G::LineThrough(pair.Across);
    }
    // 3.5 of the finder's 7 modules is half its width, from centre to edge: 35 of 70 pixels. The
    // second step starts from g, so both offsets add up to the corner.
    const PointF g = G::PointAlongLine(lab, false, pair.Along.Width * 3.5 / 7, a.CentreX, a.CentreY, d0.X, d0.Y);
    return G::PointAlongLine(lac, false, pair.Across.Width * 3.5 / 7, g.X, g.Y, d0.X, d0.Y);
}

PointF QrFinderGrouper::OuterCornerOf(const QrFinderPattern& p, const LineEquation& l1, const LineEquation& l2,
                                      bool square, PointF target) {
    const FinderAxisLines axes = G::AxisLines(p, l1, l2, square);
    const PointF f = G::PointAlongLine(axes.AlongLine, false, 100, p.CentreX, p.CentreY, target.X, target.Y);
    const PointF g = G::PointAlongLine(axes.AcrossLine, false, 100, p.CentreX, p.CentreY, target.X, target.Y);
    // f and g serve only to give the angle between the two axes; their distance of 100 does not
    // enter the result.
    const double h = Geometry2D::VertexAngleF(p.CentreX, p.CentreY, f.X, f.Y, g.X, g.Y);
    const double a = axes.Along.Width / 2.0, b = axes.Across.Width / 2.0;
    // Law of cosines for the diagonal of the parallelogram on the two half widths. At a right
    // angle the cosine is 0, so half widths of 35 and 35 give about 49.5.
    const double d = std::sqrt(a * a + b * b - 2 * a * b * std::cos(Geometry2D::kPi - std::fabs(h)));
    return G::PointAlongLine(G::LineBetween(p.Centre(), target), false, d, p.CentreX, p.CentreY, target.X, target.Y);
}

// Without a usable alignment pattern the corner from EstimateCorners stays, so the returned false
// needs no handling.
void QrFinderGrouper::RefineFourthCorner(QrFinderTriple& t, const GrayImage& image) { CornerFromAlignment(t, image); }

std::optional<AlignmentCandidate> QrFinderGrouper::FindAlignmentCandidate(const QrFinderTriple& t,
                                                                          const GrayImage& image) {
    const QrFinderPattern &a = *t.TopLeft, &b = *t.TopRight, &c = *t.BottomLeft;
    const PointF br = t.BottomRightCorner;
    const TripleDimension dim = G::EstimateDimension(a, b, c);
    const double diag = Distance(a.Centre(), br);
    const double reach = std::sqrt(std::pow(dim.ModuleToSecond * 10.0, 2) + std::pow(dim.ModuleToThird * 10.0, 2));
    // The search box runs from the estimated corner towards the top-left finder, by half the
    // diagonal or by 10 modules along each axis, whichever is shorter. With modules of 4 pixels
    // and a diagonal of 200 that is min(100.5, 56.6).
    const PointF h = G::PointAlongLine(G::LineBetween(a.Centre(), br), true, std::min((diag + 1) * 0.5, reach), br.X,
                                       br.Y, a.CentreX, a.CentreY);
    const PointBounds span({Geometry2D::RoundPoint(h.X, h.Y), Geometry2D::RoundPoint(br.X, br.Y)});
    const Rectangle box = ImageOps::ClipToImage(image, span.GetRectangle());
    if (box.Width <= 0 || box.Height <= 0) return std::nullopt;
    const int32_t radius =
        SaturatingCast<int32_t>((static_cast<double>(dim.ModuleToSecond) + dim.ModuleToThird) * 2 + 0.5);
    if (radius < 0) return std::nullopt;
    const GrayImage bin = Binarizer::BinarizeAdaptive(ImageOps::Crop(image, box), radius, 0.05f);
    float widths = 0, heights = 0;
    for (const QrFinderPattern* p : {&a, &b, &c}) {
        const Rectangle r = p->BoundsRectangle();
        widths += static_cast<float>(r.Width);
        heights += static_cast<float>(r.Height);
    }
    // Three finders of 7 modules make 21, so the quotients are mean module sizes: widths of 28
    // give 84 / 21 = 4. The box origin goes along so that the centres come back in image
    // coordinates, comparable with br.
    std::vector<AlignmentCandidate> candidates =
        G::FindAlignmentRings({box.X, box.Y}, bin, widths / 21, heights / 21);
    if (candidates.empty()) return std::nullopt;
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (Geometry2D::DistanceF(candidates[i].CentreX, candidates[i].CentreY, br.X, br.Y) <
            Geometry2D::DistanceF(candidates[best].CentreX, candidates[best].CentreY, br.X, br.Y))
            best = i;
    return std::move(candidates[best]);
}

// Measures the alignment pattern along two lines and carries the corner outwards from its centre.
// The triple is written only after both measurements succeed, so a false return leaves it
// unchanged.
bool QrFinderGrouper::CornerFromAlignment(QrFinderTriple& t, const GrayImage& image) {
    const auto candidate = FindAlignmentCandidate(t, image);
    if (!candidate) return false;
    const float ax = candidate->CentreX, ay = candidate->CentreY;
    const QrFinderPattern &a = *t.TopLeft, &b = *t.TopRight, &c = *t.BottomLeft;
    const LineEquation lab = G::LineBetween(a.Centre(), b.Centre());
    const LineEquation lac = G::LineBetween(a.Centre(), c.Centre());
    const FinderAxisPair pB = G::AxisPairFor(b, lab), pC = G::AxisPairFor(c, lac);
    const LineEquation qB = t.IsSquare ? lab : G::LineThrough(pB.Along);
    const LineEquation qC = t.IsSquare ? lac : G::LineThrough(pC.Along);
    // The alignment centre lies three modules nearer the top-left than the centres of the other
    // two finders: in version 2 it is in row 18, the bottom-left finder's centre in row 21. The
    // lines from v and u therefore run parallel to the symbol's sides.
    const PointF v = G::PointAlongLine(qC, true, pC.Along.Width / 7.0 * 3, c.CentreX, c.CentreY, a.CentreX, a.CentreY);
    const PointF u = G::PointAlongLine(qB, true, pB.Along.Width / 7.0 * 3, b.CentreX, b.CentreY, a.CentreX, a.CentreY);
    const auto sB = G::RegionExtentAlong(G::LineBetween(u, {ax, ay}), candidate->Pixels, ax, ay, pB.Across.Width);
    const auto sC = G::RegionExtentAlong(G::LineBetween(v, {ax, ay}), candidate->Pixels, ax, ay, pC.Across.Width);
    if (!sB || !sC) return false;  // a measuring line missed the pattern
    // The measured extent counts as three modules, and the symbol's edge is 6.5 modules from the
    // alignment centre (25 - 18.5 in version 2). A distance of 11 gives 12 / 3 * 6.5 = 26.
    const double kB = (Geometry2D::Distance(sB->first, sB->second) + 1) / 3 * 6.5;
    const double kC = (Geometry2D::Distance(sC->first, sC->second) + 1) / 3 * 6.5;
    const double theta = Geometry2D::VertexAngleF(ax, ay, v.X, v.Y, u.X, u.Y);
    const double d = std::sqrt(kB * kB + kC * kC - std::cos(Geometry2D::kPi - std::fabs(theta)) * 2 * kB * kC);
    t.BottomRightCorner = G::PointAlongLine(G::LineBetween(a.Centre(), {ax, ay}), false, d, ax, ay, a.CentreX, a.CentreY);
    t.AlignmentCentre = {ax, ay};
    t.HasAlignment = true;
    return true;
}

}  // namespace zelkar::recognition
