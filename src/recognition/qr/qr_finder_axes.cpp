// Finishing of finder candidates: mean widths, the centroid of the dark
// core, two cuts along the pattern's own axes, coverage by cross cuts and
// the consistency of cuts and centre.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/edge_orientation.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/seed_fill.hpp"
#include "recognition/qr/qr_corner_estimator.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// With 18 steps to each side this spans 90 degrees either way, every direction of a line; the
// two-degree step with 5 steps spans 10 degrees either way.
constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kTwoDegrees = 0.03490658503988659;

// The sum is divided by the number of hits, so an empty list gives 0 / 0, which is NaN; a
// candidate needs both row and column hits before FinalizeCuts.
float MeanWidth(const QrHitList& hits) {
    float sum = 0;
    for (const auto& h : hits) sum += h.Width;
    return sum / static_cast<float>(hits.size());
}

// The dominant edge direction over the points, folded into (-pi/2, pi/2).
float DominantEdgeAngle(const std::vector<Point>& points, const GrayImage& image) {
    std::array<float, 4> sums{};
    EdgeOrientation::AccumulateDirectionalContrast(points, image, sums);
    // The arctangent of the tangent removes whole half turns, since a line has no sense of
    // direction: 2.0 becomes -1.14, and the sign change makes it 1.14.
    return static_cast<float>(-std::atan(std::tan(static_cast<double>(EdgeOrientation::DominantAngle(sums)))));
}

}  // namespace

RunningMean::RunningMean(double angle) {
    const double v = EdgeOrientation::FoldAngle(static_cast<float>(angle));
    Mean = Total = v;
    Count = 1.0;
}

// The total is kept beside the mean so that each new angle weighs the same: folded values 0.2 and
// 0.4 give a total of 0.6 and a mean of 0.3. Count also serves as the group's votes in
// DominantDirectionCut.
void RunningMean::Add(double angle) {
    Total += EdgeOrientation::FoldAngle(static_cast<float>(angle));
    Mean = Total / (Count + 1);
    Count += 1;
}

void QrFinderPatternFinder::FinalizePatterns(const std::vector<QrFinderPatternPtr>& candidates,
                                             const GrayImage& image) {
    for (const auto& c : candidates) FinalizePattern(*c, image);
}

// The coverage is measured along the cuts and through the centre that FinalizeCuts stores, so the
// order is fixed.
void QrFinderPatternFinder::FinalizePattern(QrFinderPattern& c, const GrayImage& image) {
    FinalizeCuts(c, image);
    ComputeCoverage(c, image);
}

// Each step feeds the next: the mean widths give RefineCentre its module size, the refined centre
// is where FindAxes lays its cuts, and the edge probe runs once centre and cuts are set.
void QrFinderPatternFinder::FinalizeCuts(QrFinderPattern& c, const GrayImage& image) {
    c.MeanRowWidth = MeanWidth(c.RowHits);
    c.MeanColumnWidth = MeanWidth(c.ColumnHits);
    QrHitList all = c.RowHits;
    all.insert(all.end(), c.ColumnHits.begin(), c.ColumnHits.end());
    const PointF centre = CentreOfHits(all);
    c.CentreX = centre.X;
    c.CentreY = centre.Y;
    RefineCentre(c, image);
    // The half pixel moves the centre from pixel indices to the middle of the pixel. It is added
    // after RefineCentre, which compares means of pixel indices with the unshifted centre.
    c.CentreX += 0.5f;
    c.CentreY += 0.5f;
    FindAxes(c, image);
    QrCornerEstimator::ProbeFinderEdge(c, image);
}

// Binarises the candidate's box, grows a region from dark pixels near the centre and takes the
// region's centroid as the new centre. On each early return, and when the centroid lies too far
// off, the centre from the hits stays.
void QrFinderPatternFinder::RefineCentre(QrFinderPattern& c, const GrayImage& image) {
    const Rectangle r = ImageOps::ClipToImage(image, c.BoundsRectangle());
    if (r.Width <= 0 || r.Height <= 0) return;
    const GrayImage crop = ImageOps::Crop(image, r);
    const int32_t radius =
        std::max(SaturatingCast<int32_t>(std::max(c.MeanRowWidth, c.MeanColumnWidth) * 0.5f + 0.5f), 3);
    const GrayImage bin = Binarizer::BinarizeAdaptive(crop, radius, 0.05f);
    // Cells start at 255 and only dark pixels become 0, so a 0 below means dark and not yet used
    // as a seed; seeds are set to 1.
    SByteGrid mask(crop.Width, crop.Height, 255);
    for (size_t i = 0; i < bin.Pixels.size(); ++i)
        if (bin.Pixels[i] == 0) mask.Cells[i] = 0;
    const float dx = c.CentreX - static_cast<float>(r.X), dy = c.CentreY - static_cast<float>(r.Y);
    const Point centre = Geometry2D::RoundPoint(dx, dy);
    // A finder is 1 + 1 + 3 + 1 + 1 = 7 modules wide, so this is the module size in pixels; the
    // smaller mean is used because a slanted cut is longer.
    const float m = std::min(c.MeanRowWidth, c.MeanColumnWidth) / 7;
    auto inside = [&](Point p) { return p.X >= 0 && p.Y >= 0 && p.X < crop.Width && p.Y < crop.Height; };
    std::vector<Point> seeds;
    if (m >= 2) {
        // The seeds cover a square about one module wide around the centre: for m = 4 it runs from
        // 2 pixels before the centre to 2 after. Several seeds let the fill start even where the
        // centre pixel itself came out light.
        const Point q = Geometry2D::RoundPoint(dx - m * 0.5f, dy - m * 0.5f);
        const int32_t e = SaturatingCast<int32_t>(m + 0.5f);
        for (int32_t v = q.Y; v <= q.Y + e; ++v)
            for (int32_t u = q.X; u <= q.X + e; ++u)
                if (inside({u, v}) && mask.At(u, v) == 0) {
                    seeds.push_back({u, v});
                    mask.At(u, v) = 1;
                }
    }
    // For modules under 2 pixels no square was searched, and the centre pixel is the only possible
    // seed.
    if (std::find(seeds.begin(), seeds.end(), centre) == seeds.end() && inside(centre) &&
        mask.At(centre.X, centre.Y) == 0) {
        seeds.push_back(centre);
        mask.At(centre.X, centre.Y) = 1;
    }
    if (seeds.empty()) return;
    std::vector<Point> pixels;
    SeedFill::Grow(mask, seeds, 0, true, &pixels, crop.Width * crop.Height);
    if (pixels.empty()) return;
    double sx = 0, sy = 0;
    for (const Point& p : pixels) {
        sx += p.X;
        sy += p.Y;
    }
    const float nx = static_cast<float>(sx / static_cast<double>(pixels.size())) + static_cast<float>(r.X);
    const float ny = static_cast<float>(sy / static_cast<double>(pixels.size())) + static_cast<float>(r.Y);
    // The dark core is 3 modules wide, so a centroid 1.5 modules or more away, 6 pixels for m = 4,
    // would lie at its edge or beyond; the fill has then probably run into other dark parts.
    if (Geometry2D::DistanceF(nx, ny, c.CentreX, c.CentreY) < 1.5 * m) {
        c.CentreX = nx;
        c.CentreY = ny;
    }
}

void QrFinderPatternFinder::FindAxes(QrFinderPattern& c, const GrayImage& image) {
    const float x = c.CentreX, y = c.CentreY;
    const Rectangle b = c.BoundsRectangle();
    const float L = static_cast<float>(std::max(b.Width, b.Height)) * 0.7f + 2;
    const QrFinderRowHit& row = NearestHit(c.RowHits, x, y);
    const QrFinderRowHit& column = NearestHit(c.ColumnHits, x, y);
    // The row and column hits nearest to the centre are the fallback: if no direction gives a cut,
    // the narrower of the two stands in.
    QrFinderRowHit first = DominantDirectionCut(image, x, y, 0, kFiveDegrees, 18, L)
                               .value_or(row.Width < column.Width ? row : column);
    first = RefineCutDirection(first, image, x, y, L);
    // The second axis is sought at a right angle to the first, so the first must be refined before
    // its angle is taken. The fan around that angle leaves room for perspective, where the axes
    // are not quite perpendicular.
    const double a = Geometry2D::PerpendicularAngle(QrFinderGeometry::LineThrough(first).Angle);
    QrFinderRowHit second = ShortestCutInFan(image, x, y, a, kTwoDegrees, 5, L).value_or(CutCloserInAngle(row, column, a));
    second = RefineCutDirection(second, image, x, y, L);
    c.PrimaryCut = first;
    c.SecondaryCut = second;
}

// Returns a reference into the list, which must stay unchanged while it is used. The strict
// comparison keeps the earlier of two equally near hits.
const QrFinderRowHit& QrFinderPatternFinder::NearestHit(const QrHitList& hits, float x, float y) {
    if (hits.empty()) throw IndexOutOfRangeException();
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < hits.size(); ++i) {
        const PointF p = hits[i].Centre();
        const double d = Geometry2D::DistanceF(p.X, p.Y, x, y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return hits[best];
}

// A vote on the pattern's direction: every cut found in the fan gives the edge angle measured
// along it, similar angles share a group, and the cut is laid again at the mean of the largest
// group. The result can be empty even after a vote, when no pattern is found at that mean angle,
// so the caller needs a fallback.
std::optional<QrFinderRowHit> QrFinderPatternFinder::DominantDirectionCut(const GrayImage& image, float x, float y,
                                                                          double a0, double step, int32_t n, float L) {
    std::vector<RunningMean> groups;
    if (auto h = FinderNear(image, x, y, a0, L)) groups.emplace_back(EdgeAngleOfCut(*h, image));
    for (int32_t i = 1; i <= n; ++i) {
        for (double angle : {a0 - i * step, a0 + i * step}) {
            const auto h = FinderNear(image, x, y, angle, L);
            if (!h) continue;
            const float e = EdgeAngleOfCut(*h, image);
            // The tolerance is an eighth of pi, 22.5 degrees. The pointer goes into the vector and
            // is used before anything is appended, which could move the groups.
            if (RunningMean* g = FindAngleGroup(groups, e, 0.3926991f)) {
                g->Add(e);
            } else {
                groups.emplace_back(e);
            }
        }
    }
    if (groups.empty()) return std::nullopt;
    const RunningMean* best = &groups.front();
    for (const RunningMean& g : groups)
        if (g.Count > best->Count) best = &g;
    return FinderNear(image, x, y, std::atan(std::tan(best->Mean)), L);
}

float QrFinderPatternFinder::EdgeAngleOfCut(const QrFinderRowHit& cut, const GrayImage& image) {
    // The cut's points in a buffer kept by the thread (cuts are many).
    thread_local std::vector<Point> points;
    // The buffer outlives the call, so without this the points of the previous cut would count in
    // this one's angle.
    points.clear();
    WalkLine(cut.Start(), cut.End(), [](Point p) { points.push_back(p); });
    return DominantEdgeAngle(points, image);
}

RunningMean* QrFinderPatternFinder::FindAngleGroup(std::vector<RunningMean>& groups, double angle, float tolerance) {
    const double v = EdgeOrientation::FoldAngle(static_cast<float>(angle));
    for (RunningMean& g : groups) {
        double d = std::fabs(v - g.Mean);
        // Angles half a turn apart are the same line, so the difference wraps: 1.5 and -1.5 differ
        // by 3.0, which becomes 0.14 and falls in one group.
        if (d > Geometry2D::kHalfPi) d = Geometry2D::kPi - d;
        // The first group within the tolerance is taken, not the nearest, so the order in which
        // angles arrive affects the grouping.
        if (d < tolerance) return &g;
    }
    return nullptr;
}

// Lays cuts across the given one at points along it near the centre, pools the pixels of all of
// them and takes their dominant edge angle as the new direction. One measurement over many pixels
// is steadier than that of a single cut.
QrFinderRowHit QrFinderPatternFinder::RefineCutDirection(const QrFinderRowHit& cut, const GrayImage& image, float x,
                                                         float y, float L) {
    // The reach is one module, at most 3 pixels: width 14 gives 2, width 21 or more gives 3. Below
    // 11 it is 0, and the centre is the only sample.
    const double m = cut.Width < 11 ? 0.0 : std::min(cut.Width / 7.0, 3.0);
    const LineEquation line = QrFinderGeometry::LineThrough(cut);
    const double pa = Geometry2D::PerpendicularThrough(line.Angle, x, y).Angle;
    std::vector<PointF> samples;
    if (m < 1) {
        samples.push_back({x, y});
    } else {
        const PointPair ends = Geometry2D::PointsAlongLine(line, m, x, y);
        for (const Point& p : ImageOps::LinePoints(Geometry2D::RoundPoint(ends.First.X, ends.First.Y),
                                                   Geometry2D::RoundPoint(ends.Second.X, ends.Second.Y)))
            samples.push_back(Geometry2D::ToPointF(p));
    }
    std::vector<Point> points;
    for (const PointF& q : samples) {
        if (auto h = FinderNear(image, q.X, q.Y, pa, L)) WalkLine(h->Start(), h->End(), [&](Point p) { points.push_back(p); });
    }
    // Without a crossing cut there is no angle to measure, and the given cut is kept; the same
    // holds when the new direction shows no pattern.
    if (points.empty()) return cut;
    return FinderNear(image, x, y, DominantEdgeAngle(points, image), L).value_or(cut);
}

// A cut straight across a square is its shortest, and a tilted one grows with the angle, so the
// least width marks the true axis. The middle direction is tried first and a later cut must be
// strictly shorter, so it wins ties.
std::optional<QrFinderRowHit> QrFinderPatternFinder::ShortestCutInFan(const GrayImage& image, float x, float y,
                                                                      double a, double step, int32_t n, float L) {
    std::optional<QrFinderRowHit> best = FinderNear(image, x, y, a, L);
    for (int32_t i = 1; i <= n; ++i)
        for (double angle : {a - i * step, a + i * step})
            if (auto h = FinderNear(image, x, y, angle, L); h && (!best || h->Width < best->Width)) best = h;
    return best;
}

// Returns one of its arguments by reference, so both must outlive the result; on equal differences
// it is the second.
const QrFinderRowHit& QrFinderPatternFinder::CutCloserInAngle(const QrFinderRowHit& c1, const QrFinderRowHit& c2,
                                                             double a) {
    const double d1 = Geometry2D::AngleDifference(QrFinderGeometry::LineThrough(c1).Angle, a);
    const double d2 = Geometry2D::AngleDifference(QrFinderGeometry::LineThrough(c2).Angle, a);
    return d1 < d2 ? c1 : c2;
}

// Each cut is tested against the other and the two shares are averaged, so a pattern that holds
// along one axis only reaches at most 0.5.
void QrFinderPatternFinder::ComputeCoverage(QrFinderPattern& c, const GrayImage& image) {
    c.Coverage = (CoverageAlong(c.Primary(), c.Secondary(), image, c.CentreX, c.CentreY) +
                  CoverageAlong(c.Secondary(), c.Primary(), image, c.CentreX, c.CentreY)) *
                 0.5;
}

double QrFinderPatternFinder::CoverageAlong(const QrFinderRowHit& a, const QrFinderRowHit& b, const GrayImage& image,
                                            float x, float y) {
    // The distance is 1.5 modules of the first cut, half of the dark core: a width of 70 gives 15
    // pixels.
    const PointPair ends = Geometry2D::PointsAlongLine(QrFinderGeometry::LineThrough(a), a.Width / 7.0 * 1.5, x, y);
    const std::vector<Point> points = ImageOps::LinePoints(Geometry2D::RoundPoint(ends.First.X, ends.First.Y),
                                                           Geometry2D::RoundPoint(ends.Second.X, ends.Second.Y));
    const double angle = QrFinderGeometry::LineThrough(b).Angle;
    int32_t n = 0;
    for (const Point& q : points)
        if (FinderNear(image, static_cast<float>(q.X), static_cast<float>(q.Y), angle, b.Width * 0.7f + 2)) ++n;
    // The share of points where a cut in the other cut's direction still finds the pattern: 24 of
    // 30 give 0.8.
    return static_cast<double>(n) / static_cast<double>(points.size());
}

bool QrFinderPatternFinder::PassesAxisCheck(const QrFinderPattern& c) {
    return PassesCentreCheck(c) && c.Coverage >= 0.2;
}

bool QrFinderPatternFinder::PassesCentreCheck(const QrFinderPattern& c) {
    // The horizontal line decides which cut counts as Along and which as Across. The first must
    // agree with the centre in x, the second in y, and the larger deviation decides.
    const FinderAxisPair pair = QrFinderGeometry::AxisPairFor(c, QrFinderGeometry::LineBetween({0, 0}, {100, 0}));
    const float dx = std::fabs(static_cast<float>(pair.Along.CentreX) - c.CentreX);
    const float dy = std::fabs(static_cast<float>(pair.Across.CentreY) - c.CentreY);
    // 3 pixels; a quarter module for modules above 12 pixels.
    const float tolerance = std::max(3.0f, std::min(pair.Along.Width, pair.Across.Width) / 28.0f);
    return std::max(dx, dy) <= tolerance;
}

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::KeepAxisConsistent(const std::vector<QrFinderPatternPtr>& list) {
    std::vector<QrFinderPatternPtr> kept;
    for (const auto& c : list)
        if (PassesAxisCheck(*c)) kept.push_back(c);
    return kept;
}

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::FinishCandidates(const std::vector<QrFinderPatternPtr>& list,
                                                                        const GrayImage& image, size_t fewest) {
    std::vector<QrFinderPatternPtr> kept;
    for (size_t i = 0; i < list.size(); ++i) {
        // Stops once even keeping all the rest could not reach the wanted number: with 2 kept, 3
        // left and 6 wanted, 5 < 6 ends the loop. The list returned is then shorter than asked
        // for, and the remaining candidates stay unfinished.
        if (kept.size() + (list.size() - i) < fewest) return kept;
        const QrFinderPatternPtr& c = list[i];
        FinalizeCuts(*c, image);
        // The coverage (cross cuts along both axes, the costly part) decides
        // only for a centre that agrees with the cuts.
        if (!PassesCentreCheck(*c)) continue;
        ComputeCoverage(*c, image);
        if (PassesAxisCheck(*c)) kept.push_back(c);
    }
    return kept;
}

}  // namespace zelkar::recognition
