/*
 * Groups finder patterns into triples of a corner pattern and its two neighbours. Each pattern is
 * tried as the corner with ordered pairs of the others; choices that pass the geometric test are
 * scored by the timing runs found along their two sides, and the best are kept. Only then are the
 * chosen triples marked as square or not and their cuts measured again along the sides. That last
 * step writes to the patterns themselves, which the caller and other triples share.
 */
#include "recognition/qr/qr_finder_grouper.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

using G = QrFinderGeometry;

double Distance(PointF a, PointF b) { return Geometry2D::DistanceF(a.X, a.Y, b.X, b.Y); }

}  // namespace

std::vector<QrFinderTriple> QrFinderGrouper::GroupIntoTriples(const std::vector<QrFinderPatternPtr>& patterns,
                                                              const GrayImage& image) {
    // The search tries every ordered choice of three, so its work grows with the cube of the
    // count: 6 patterns already make 6 * 5 * 4 = 120 choices.
    if (patterns.size() > kMaxPatterns)
        throw ArgumentException("Too many finder pattern candidates to group into QR Code symbols.");
    if (patterns.size() <= 2) return {};
    // Three to five patterns yield one triple at most; from six on, several symbols can come out.
    std::vector<QrFinderTriple> triples =
        patterns.size() <= 5 ? GroupExhaustive(patterns, image) : GroupBestPerCorner(patterns, image);
    for (QrFinderTriple& t : triples) {
        // Tested before this triple's own cuts are replaced. A pattern shared with an earlier
        // triple already carries the new cuts here.
        t.IsSquare = G::IsSquareTriple(t);
        ReaimAxes(t, image);
    }
    return triples;
}

std::vector<QrFinderTriple> QrFinderGrouper::CandidateTriples(const std::vector<QrFinderPatternPtr>& patterns,
                                                              const QrFinderPatternPtr& a, const GrayImage& image) {
    const TripleTolerances tolerances;
    std::vector<QrFinderTriple> triples;
    for (const auto& b : patterns) {
        if (b == a) continue;
        // Both orders of b and c come up, since the left-turn test depends on which of them is
        // second.
        for (const auto& c : patterns) {
            if (c == a || c == b || !IsTripleCandidate(*a, *b, *c, tolerances)) continue;
            QrFinderTriple t(a, b, c);
            try {
                t.Score = TimingScore(*a, *b, *c, image);
            } catch (const std::exception&) {
                continue;  // a choice that cannot be measured is no candidate
            }
            triples.push_back(std::move(t));
        }
    }
    return triples;
}

std::vector<QrFinderTriple> QrFinderGrouper::GroupExhaustive(const std::vector<QrFinderPatternPtr>& patterns,
                                                             const GrayImage& image) {
    std::vector<QrFinderTriple> all;
    for (const auto& a : patterns) {
        std::vector<QrFinderTriple> more = CandidateTriples(patterns, a, image);
        all.insert(all.end(), more.begin(), more.end());
    }
    if (all.empty()) return {};
    const QrFinderTriple* best = &all.front();
    // BetterTriple returns one of its arguments, so `best` points into `all`, which must not grow
    // from here on.
    for (size_t i = 1; i < all.size(); ++i) best = &BetterTriple(*best, all[i]);
    return {*best};
}

// Takes the best triple of each corner, then drops those with a member that scored higher in
// another winner. If winners of scores 2 and 1 share a pattern, only the first stays; with equal
// scores both stay, so the kept triples may overlap.
std::vector<QrFinderTriple> QrFinderGrouper::GroupBestPerCorner(const std::vector<QrFinderPatternPtr>& patterns,
                                                                const GrayImage& image) {
    std::vector<QrFinderTriple> winners;
    for (const auto& a : patterns) {
        const std::vector<QrFinderTriple> triples = CandidateTriples(patterns, a, image);
        if (triples.empty()) continue;
        const QrFinderTriple* best = &triples.front();
        for (size_t i = 1; i < triples.size(); ++i) best = &BetterTriple(*best, triples[i]);
        winners.push_back(*best);
    }
    // The highest score each pattern reached in any winner.
    std::map<const QrFinderPattern*, int32_t> memberScores;
    for (const QrFinderTriple& w : winners)
        for (const QrFinderPattern* p : {w.TopLeft.get(), w.TopRight.get(), w.BottomLeft.get()}) {
            auto [it, added] = memberScores.emplace(p, w.Score);
            if (!added) it->second = std::max(it->second, w.Score);
        }
    std::vector<QrFinderTriple> kept;
    for (const QrFinderTriple& w : winners) {
        int32_t best = 0;
        for (const QrFinderPattern* p : {w.TopLeft.get(), w.TopRight.get(), w.BottomLeft.get()})
            best = std::max(best, memberScores[p]);
        // The members' scores include this winner's own, so this holds only when none did better
        // elsewhere. Dropped winners count as well.
        if (w.Score >= best) kept.push_back(w);
    }
    return kept;
}

// There are two ways to pass: the strict one checks angle, side ratio and diagonal, while the
// loose one replaces the diagonal test with how well the cuts line up with the sides.
bool QrFinderGrouper::IsTripleCandidate(const QrFinderPattern& a, const QrFinderPattern& b, const QrFinderPattern& c,
                                        const TripleTolerances& tol) {
    if (!Geometry2D::IsLeftTurn(a.CentreX, a.CentreY, b.CentreX, b.CentreY, c.CentreX, c.CentreY)) return false;
    const double t = std::fabs(Geometry2D::kHalfPi -
                               std::fabs(Geometry2D::VertexAngleF(a.CentreX, a.CentreY, b.CentreX, b.CentreY,
                                                                  c.CentreX, c.CentreY)));
    if (t > tol.LooseAngle) return false;
    const float wAB = MeanWidthBetween(a, b), wAC = MeanWidthBetween(a, c);
    const float w = std::max(wAB, wAC);
    const float dAB = static_cast<float>(Distance(a.Centre(), b.Centre())) + 1;
    const float dAC = static_cast<float>(Distance(a.Centre(), c.Centre())) + 1;
    const float dBC = static_cast<float>(Distance(b.Centre(), c.Centre())) + 1;
    const float sAB = dAB / wAB * w, sAC = dAC / wAC * w;
    const float e = std::fabs(sAB - sAC) / std::max(sAB, sAC);
    const float hyp = std::sqrt(dAB * dAB + dAC * dAC);
    const float f = std::fabs(hyp - dBC) / std::max(hyp, dBC);
    if (t <= tol.StrictAngle && e <= tol.StrictLength && f <= tol.StrictLength) return true;
    return t <= tol.LooseAngle && e <= tol.LooseLength && MaxAxisDeviation(a, b, c) <= tol.AxisDeviation;
}

float QrFinderGrouper::MeanWidthBetween(const QrFinderPattern& p, const QrFinderPattern& q) {
    const LineEquation line = G::LineBetween(p.Centre(), q.Centre());
    return (G::AxisPairFor(p, line).Along.Width + G::AxisPairFor(q, line).Along.Width) / 2.0f;
}

// Measures the cut nearer to the line, so the result is the smaller of the pattern's two
// deviations.
double QrFinderGrouper::AxisDeviation(const QrFinderPattern& p, const LineEquation& line) {
    return Geometry2D::AngleDifference(line.Angle, G::LineThrough(G::AxisPairFor(p, line).Along).Angle);
}

double QrFinderGrouper::MaxAxisDeviation(const QrFinderPattern& a, const QrFinderPattern& b,
                                         const QrFinderPattern& c) {
    const LineEquation ab = G::LineBetween(a.Centre(), b.Centre());
    const LineEquation ac = G::LineBetween(a.Centre(), c.Centre());
    return std::max({0.0, AxisDeviation(a, ab), AxisDeviation(b, ab), AxisDeviation(a, ac), AxisDeviation(c, ac)});
}

// One point for each side with a timing run, so 0 to 2. The sides are walked between the patterns'
// inner corners; the 3 passed to RunListsAlong asks for the two parallels as well, and one fitting
// list of the three is enough.
int32_t QrFinderGrouper::TimingScore(const QrFinderPattern& a, const QrFinderPattern& b, const QrFinderPattern& c,
                                     const GrayImage& image) {
    const PointF pa = InnerCornerPoint(a, b, c), pb = InnerCornerPoint(b, a, c), pc = InnerCornerPoint(c, a, b);
    const TripleDimension dim = G::EstimateDimension(a, b, c);
    const std::vector<PixelRunList> ab = G::RunListsAlong(image, pa, pb, 3);
    const std::vector<PixelRunList> ac = G::RunListsAlong(image, pa, pc, 3);
    return (AnyTimingRun(ac, dim.Dimension, dim.ModuleToThird) ? 1 : 0) +
           (AnyTimingRun(ab, dim.Dimension, dim.ModuleToSecond) ? 1 : 0);
}

PointF QrFinderGrouper::InnerCornerPoint(const QrFinderPattern& p, const QrFinderPattern& toward,
                                         const QrFinderPattern& then) {
    const FinderAxisPair pair = G::AxisPairFor(p, G::LineBetween(p.Centre(), toward.Centre()));
    // 3/7 of the width is 3 modules, from the centre to the middle of the outer ring: 12 pixels
    // for a width of 28. The steps follow the pattern's own cuts, and the targets only choose the
    // side.
    const PointF m = G::PointAlongLine(G::LineThrough(pair.Along), true, pair.Along.Width * 3.0 / 7, p.CentreX,
                                       p.CentreY, toward.CentreX, toward.CentreY);
    return G::PointAlongLine(G::LineThrough(pair.Across), true, pair.Across.Width * 3.0 / 7, m.X, m.Y, then.CentreX,
                             then.CentreY);
}

bool QrFinderGrouper::AnyTimingRun(const std::vector<PixelRunList>& lists, float n, float m) {
    for (const PixelRunList& runs : lists)
        if (IsTimingRun(runs, n, m)) return true;
    return false;
}

bool QrFinderGrouper::IsTimingRun(const PixelRunList& runs, float n, float m) {
    // A module size of 0, as given for dimensions of 7 or less, ends here before it can divide.
    if (runs.empty() || !(m > 0)) return false;
    // Between the inner corners lie n - 12 modules, both ends counted, each a run of its own: 9
    // for n = 21, where 6 to 12 runs pass. For n = 45 the 20 percent rule is the wider one, and 27
    // to 39 pass.
    const float g = n - 12;
    const float k = static_cast<float>(runs.size());
    int32_t longest = 0;
    float sum = 0;
    for (const auto& r : runs) {
        longest = std::max(longest, r->Length);
        sum += static_cast<float>(r->Length);
    }
    const float mean = sum / k;
    if (static_cast<float>(longest) > 2 * m || std::fabs(mean - m) / m > 0.35f) return false;
    return (g > 0 && std::fabs(k - g) / g <= 0.2f) || std::fabs(k - g) <= 3;
}

// The higher score wins, then the smaller span; on a full tie t1 stays, so the earlier triple is
// kept.
const QrFinderTriple& QrFinderGrouper::BetterTriple(const QrFinderTriple& t1, const QrFinderTriple& t2) {
    if (t1.Score != t2.Score) return t1.Score > t2.Score ? t1 : t2;
    return TripleSpan(t1) <= TripleSpan(t2) ? t1 : t2;
}

float QrFinderGrouper::TripleSpan(const QrFinderTriple& t) {
    return (static_cast<float>(Distance(t.TopLeft->Centre(), t.TopRight->Centre())) + 1) *
           (static_cast<float>(Distance(t.TopLeft->Centre(), t.BottomLeft->Centre())) + 1);
}

// The corner has a cut along each side, the other two patterns only the one towards the corner.
// The second call already pairs with the cut the first one may have replaced.
void QrFinderGrouper::ReaimAxes(QrFinderTriple& t, const GrayImage& image) {
    ReaimAxisCut(*t.TopLeft, G::LineBetween(t.TopLeft->Centre(), t.TopRight->Centre()), image);
    ReaimAxisCut(*t.TopLeft, G::LineBetween(t.TopLeft->Centre(), t.BottomLeft->Centre()), image);
    ReaimAxisCut(*t.TopRight, G::LineBetween(t.TopRight->Centre(), t.TopLeft->Centre()), image);
    ReaimAxisCut(*t.BottomLeft, G::LineBetween(t.BottomLeft->Centre(), t.TopLeft->Centre()), image);
}

void QrFinderGrouper::ReaimAxisCut(QrFinderPattern& p, const LineEquation& line, const GrayImage& image) {
    const FinderAxisPair pair = G::AxisPairFor(p, line);
    const auto cut = QrFinderPatternFinder::FinderNear(image, p.CentreX, p.CentreY, line.Angle,
                                                       pair.Along.Width * 0.7f + 2);
    // Without a new finder cut at this angle, the old one stays.
    if (!cut) return;
    (pair.AlongIsPrimary ? p.PrimaryCut : p.SecondaryCut) = *cut;
}

}  // namespace zelkar::recognition
