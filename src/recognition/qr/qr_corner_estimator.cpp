/*
 * Moves the corners of a finder triple onto the dark-to-light borders of the picture and
 * re-measures finder patterns along their outer edges. EstimateFourthCorner takes one threshold
 * from the symbol as first estimated, refines the three finder corners with it, and then locates
 * the fourth corner from the refined triple, so the three steps must stay in that order.
 * FindFinderEdge serves both the corner refinement and ProbeFinderEdge: it tries lines across the
 * expected edge and keeps the one that is dark with a light neighbour. Edges or corners that fail
 * the tests leave the earlier values in place.
 */
#include "recognition/qr/qr_corner_estimator.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "recognition/qr/qr_grid_sampler.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "recognition/qr/qr_guards.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

double Distance(PointF a, PointF b) { return Geometry2D::DistanceF(a.X, a.Y, b.X, b.Y); }
Point Round(PointF p) { return Geometry2D::RoundPoint(p.X, p.Y); }

// Bresenham points between the points at distance w on both sides of the
// centre along the line, from the end nearer the target (the first on a tie).
std::vector<Point> ProbeSegment(const LineEquation& line, double w, PointF centre, PointF target, bool firstOnTie,
                                const GrayImage& image) {
    const PointPair ends = Geometry2D::PointsAlongLine(line, w, centre.X, centre.Y);
    const double d1 = Distance(ends.First, target), d2 = Distance(ends.Second, target);
    // The order of the points matters to FindFinderEdge, which relies on a higher index lying
    // farther from the target and therefore farther out of the pattern.
    const bool fromFirst = d1 < d2 || (d1 == d2 && firstOnTie);
    const PointF a = fromFirst ? ends.First : ends.Second;
    const PointF b = fromFirst ? ends.Second : ends.First;
    return qrguard::LinePoints(Round(a), Round(b), image);
}

}  // namespace

void QrCornerEstimator::EstimateFourthCorner(QrFinderTriple& triple, const GrayImage& image) {
    const int32_t threshold = SymbolThreshold(triple, image);
    RefineFinderCorners(triple, image, threshold);
    LocateFourthCorner(triple, image, threshold);
}

int32_t QrCornerEstimator::SymbolThreshold(const QrFinderTriple& t, const GrayImage& image) {
    // The threshold comes from the symbol's own area, as if warped to an upright rectangle, so the
    // surroundings weigh little. All four corners must already hold estimates, the bottom right
    // one included.
    const int32_t w = qrguard::WarpSide(Distance(t.TopLeftCorner, t.TopRightCorner), image);
    const int32_t h = qrguard::WarpSide(Distance(t.TopLeftCorner, t.BottomLeftCorner), image);
    const QuadrilateralF quad{t.TopLeftCorner, t.TopRightCorner, t.BottomRightCorner, t.BottomLeftCorner};
    // The rectangle's far corner is (w - 1, h - 1), so the last sample of a row or column falls on
    // the quadrilateral's edge.
    const HomographyMatrix mapping =
        QrGridSampler::RectangleToQuad(static_cast<float>(w - 1), static_cast<float>(h - 1), quad);
    return Binarizer::OtsuThreshold(WarpedHistogram(image, w, h, mapping));
}

std::array<int32_t, 256> QrCornerEstimator::WarpedHistogram(const GrayImage& image, int32_t width, int32_t height,
                                                            const HomographyMatrix& mapping) {
    // The warp's size limit, without its pixels.
    CheckedSize(width, height, 2147483647u);
    std::array<int32_t, 256> counts{};
    const std::array<float, 9>& m = mapping.Coefficients();
    const int32_t sw = image.Width, sh = image.Height;
    const size_t stride = static_cast<size_t>(std::max(sw, 0));
    // True only when the buffer holds exactly width times height pixels. The direct indexing
    // further down depends on this; otherwise each sample goes through GetPixel.
    const bool whole = sw > 0 && sh > 0 && image.Pixels.size() == stride * static_cast<size_t>(sh);
    const float fw = static_cast<float>(sw), fh = static_cast<float>(sh);
    const uint8_t* pixels = image.Pixels.data();
    std::array<std::array<int32_t, 256>, 4> parts{};
    std::vector<float> xs(static_cast<size_t>(width)), ys(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        // The warp's source positions of the row, in the same float
        // operations ((a x + b y) + c, the y terms made once a row).
        const float fy = static_cast<float>(y);
        const float bx = m[1] * fy, by = m[4] * fy, bw = m[7] * fy;
        for (int32_t x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x);
            // A zero divisor makes the positions infinite or NaN, and the range tests then count
            // them as 255. Every position adds one count, so the histogram's total is width times
            // height.
            const float w = m[6] * fx + bw + m[8];
            ys[static_cast<size_t>(x)] = (m[3] * fx + by + m[5]) / w;
            xs[static_cast<size_t>(x)] = (m[0] * fx + bx + m[2]) / w;
        }
        if (!whole) {
            for (size_t x = 0; x < xs.size(); ++x) {
                const float sx = xs[x], sy = ys[x];
                const int32_t col = SaturatingCast<int32_t>(sx), row = SaturatingCast<int32_t>(sy);
                // A NaN is unequal to itself, so the last two tests turn it away whatever integer
                // the cast made of it.
                const bool inside = row >= 0 && row < sh && col >= 0 && col < sw && sx == sx && sy == sy;
                ++counts[inside ? GrayPixelAccess::GetPixel(image, col, row) : 255];
            }
            continue;
        }
        size_t x = 0;
#if defined(__SSE2__)
        // Four positions at a time: the same tests and truncations, the
        // samples counted four ways (neighbouring samples of one level, the
        // symbol's flat modules, do not wait on each other's count).
        const __m128 low = _mm_set1_ps(-1.0f), right = _mm_set1_ps(fw), bottom = _mm_set1_ps(fh);
        // The aligned store instructions need 16-byte addresses and can fault without this
        // alignment.
        alignas(16) int32_t cols[4], rows[4];
        for (; x + 4 <= xs.size(); x += 4) {
            const __m128 vx = _mm_loadu_ps(xs.data() + x), vy = _mm_loadu_ps(ys.data() + x);
            const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(vx, low), _mm_cmplt_ps(vx, right)),
                                         _mm_and_ps(_mm_cmpgt_ps(vy, low), _mm_cmplt_ps(vy, bottom)));
            // Bit k of the mask belongs to position k. It must be tested before cols and rows are
            // used, because the conversion gives no usable index for a NaN or a value beyond the
            // int range.
            const int inside = _mm_movemask_ps(in);
            _mm_store_si128(reinterpret_cast<__m128i*>(cols), _mm_cvttps_epi32(vx));
            _mm_store_si128(reinterpret_cast<__m128i*>(rows), _mm_cvttps_epi32(vy));
            for (int k = 0; k < 4; ++k)
                ++parts[static_cast<size_t>(k)][(inside >> k) & 1
                                                     ? pixels[static_cast<size_t>(cols[k]) + static_cast<size_t>(rows[k]) * stride]
                                                     : 255];
        }
#endif
        // Takes what the groups of four leave over, such as the last 2 of 10 positions, or the
        // whole row where SSE2 is not available. Its tests must match the ones above, or the
        // histogram would depend on the build.
        for (; x < xs.size(); ++x) {
            // Truncated toward zero, a position lands inside exactly when it
            // lies above -1 and below the side (never when not a number).
            const float sx = xs[x], sy = ys[x];
            const bool inside = sx > -1.0f && sx < fw && sy > -1.0f && sy < fh;
            ++counts[inside ? pixels[static_cast<size_t>(static_cast<int32_t>(sx)) +
                                     static_cast<size_t>(static_cast<int32_t>(sy)) * stride]
                            : 255];
        }
    }
    // Without SSE2 the four parts are still zero and the sum changes nothing.
    for (size_t v = 0; v < counts.size(); ++v) counts[v] += parts[0][v] + parts[1][v] + parts[2][v] + parts[3][v];
    return counts;
}

// Each corner is the meeting point of the two edges facing away from its two references. For the
// top right finder, the edge away from the top left centre is the right one and the edge away from
// the bottom right corner is the top one. Only finder centres and the bottom right corner serve as
// references and neither is changed here, so the three calls do not affect each other.
void QrCornerEstimator::RefineFinderCorners(QrFinderTriple& t, const GrayImage& image, int32_t threshold) {
    AcceptCorner(t.TopLeftCorner,
                 FinderOuterCorner(*t.TopLeft, t.TopRight->Centre(), t.BottomLeft->Centre(), image, threshold),
                 *t.TopLeft, 1.5);
    AcceptCorner(t.TopRightCorner,
                 FinderOuterCorner(*t.TopRight, t.TopLeft->Centre(), t.BottomRightCorner, image, threshold),
                 *t.TopRight, 1.5);
    AcceptCorner(t.BottomLeftCorner,
                 FinderOuterCorner(*t.BottomLeft, t.TopLeft->Centre(), t.BottomRightCorner, image, threshold),
                 *t.BottomLeft, 1.5);
}

PointF QrCornerEstimator::FinderOuterCorner(const QrFinderPattern& pattern, PointF reference1, PointF reference2,
                                            const GrayImage& image, int32_t threshold) {
    const auto e1 = FindFinderEdge(pattern, reference1, 0.65, 0.9, image, threshold);
    const auto e2 = FindFinderEdge(pattern, reference2, 0.65, 0.9, image, threshold);
    PointF corner{kNoCorner, kNoCorner};
    // The mean must reach 0.75 although a single edge passes at 0.65: scores of 0.66 and 0.8 fail
    // with 0.73, while 0.66 and 1 pass with 0.83.
    if (!e1 || !e2 || (e1->Score + e2->Score) / 2 < 0.75) return corner;
    LineEquation l1, l2;
    l1.SetFromPoints(e1->A, e1->B);
    l2.SetFromPoints(e2->A, e2->B);
    PointF p;
    // Parallel edges have no meeting point and leave the no-corner value.
    if (Geometry2D::IntersectLines(l1, l2, p)) corner = p;
    return corner;
}

void QrCornerEstimator::AcceptCorner(PointF& current, PointF candidate, const QrFinderPattern& pattern, double factor) {
    // With a factor of 1.5 and modules of 4 pixels a corner may move by at most 6 pixels. This
    // test also drops the no-corner value, which lies thousands of pixels away from a corner
    // inside the picture.
    if (Distance(current, candidate) <= factor * QrFinderGeometry::PatternModuleSize(pattern)) current = candidate;
}

std::optional<EdgeCandidate> QrCornerEstimator::FindFinderEdge(const QrFinderPattern& pattern, PointF target,
                                                               double f, double g, const GrayImage& image,
                                                               int32_t threshold) {
    const PointF c = pattern.Centre();
    const FinderAxisPair pair = QrFinderGeometry::AxisPairFor(pattern, QrFinderGeometry::LineBetween(target, c));
    // A finder pattern is seven modules wide. The two axes get separate module sizes because a
    // slanted view can shorten one of them.
    const double m1 = pair.Along.Width / 7.0, m2 = pair.Across.Width / 7.0;
    const LineEquation along = QrFinderGeometry::LineThrough(pair.Along);
    // The middle of the expected outer edge: 3.5 modules from the centre, on the side away from
    // the target.
    const PointF s = QrFinderGeometry::PointAlongLine(along, false, 3.5 * m1, c.X, c.Y, target.X, target.Y);
    // Three modules to each side along the edge, half a module short of the pattern's corners.
    const PointPair ends = Geometry2D::PointsAlongLine(QrFinderGeometry::LineThrough(pair.Across), 3 * m2, s.X, s.Y);
    // The probes reach one module and a pixel to each side of the expected edge, kept within 2 to
    // 7 pixels: modules of 4 pixels give 5, modules of 10 give 7.
    const double w = std::clamp(m1 + 1, 2.0, 7.0);
    const std::vector<Point> a = ProbeSegment(along, w, ends.First, target, true, image);
    const std::vector<Point> b = ProbeSegment(along, w, ends.Second, target, true, image);
    const bool diag = IsDiagonalSide(c, target);
    // The inner line of a pair is the outer line of the pair before it on
    // both segments: each line's fraction is counted once, when first asked.
    thread_local std::vector<double> fractions;
    // A dark fraction lies between 0 and 1, so -1 can mark a line not yet counted. The buffer is
    // kept between calls on a thread, and assign clears what the previous call left in it.
    fractions.assign(a.size() * b.size(), -1.0);
    const auto fraction = [&](size_t i, size_t j) {
        double& v = fractions[i * b.size() + j];
        if (v < 0) v = DarkFraction(a[i], b[j], image, threshold);
        return v;
    };
    std::optional<EdgeCandidate> best;
    // Each pair of probe points gives a line, so tilted edges are tried too. The next line out
    // needs i + 1 and j + 1; writing the bound this way also covers empty probes, where size() - 1
    // would wrap around.
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        for (size_t j = 0; j + 1 < b.size(); ++j) {
            const double inner = fraction(i, j);
            if (inner < f) continue;
            const double outer = 1 - fraction(i + 1, j + 1);
            if (outer < f) continue;
            double score = (inner + outer) / 2;
            // A score above g counts as perfect. As only a strictly higher score replaces the
            // best, the first such line in loop order is kept: 0.95 dark inside and 0.9 light
            // outside average 0.925 and become 1.
            if (score > g) score = 1;
            if (!best || score > best->Score)
                best = diag ? EdgeCandidate{score, a[i + 1], b[j + 1]} : EdgeCandidate{score, a[i], b[j]};
        }
    }
    return best;
}

double QrCornerEstimator::DarkFraction(Point p, Point q, const GrayImage& image, int32_t threshold) {
    // The Bresenham points from p to q, both included (ImageOps::SampleLine's
    // points, outside the picture light), counted as they are walked.
    ImageOps::CheckedPixelCount(image);
    int64_t dark = 0, count = 0;
    WalkLine(p, q, [&](Point c) {
        const bool inside = c.X >= 0 && c.Y >= 0 && c.X < image.Width && c.Y < image.Height;
        const int32_t v = inside ? image.Pixels[static_cast<size_t>(c.X) + static_cast<size_t>(c.Y) * static_cast<size_t>(image.Width)] : 255;
        dark += v <= threshold;
        ++count;
    });
    // Both ends are visited, so even p equal to q gives a count of 1 and the division is defined.
    return static_cast<double>(dark) / static_cast<double>(count);
}

bool QrCornerEstimator::IsDiagonalSide(PointF point, PointF from) {
    // The point 100 pixels right and down only supplies the direction (1, 1). From (0, 0), a point
    // at (50, -20) is about 67 degrees away from it and gives true; (-50, 20) gives false.
    return Geometry2D::VertexAngleF(from.X, from.Y, point.X, point.Y, from.X + 100, from.Y + 100) <= Geometry2D::kHalfPi;
}

int32_t QrCornerEstimator::FinderThreshold(const QrFinderPattern& pattern, const GrayImage& image) {
    const Rectangle r = ImageOps::ClipToImage(image, pattern.BoundsRectangle());
    // A pattern whose box does not overlap the picture has no pixels to measure, so a middle grey
    // stands in.
    if (r.Width <= 0 || r.Height <= 0) return 127;
    return Binarizer::OtsuThresholdOfImage(ImageOps::Crop(image, r));
}

void QrCornerEstimator::ProbeFinderEdge(QrFinderPattern& pattern, const GrayImage& image) {
    const int32_t threshold = FinderThreshold(pattern, image);
    const QrFinderRowHit primary = pattern.Primary(), secondary = pattern.Secondary();
    const PointF primaryEnd{static_cast<float>(primary.EndX), static_cast<float>(primary.EndY)};
    const PointF secondaryEnd{static_cast<float>(secondary.EndX), static_cast<float>(secondary.EndY)};
    // The edge across the primary cut runs along the secondary one. That is why the angle of l1
    // replaces SecondaryCut below and the angle of l2 replaces PrimaryCut.
    const auto e1 = FindFinderEdge(pattern, primaryEnd, 0.6, 0.9, image, threshold);
    const auto e2 = FindFinderEdge(pattern, secondaryEnd, 0.6, 0.9, image, threshold);
    // Both edges are judged before either cut is changed. After that each cut is replaced on its
    // own, and one that FinderNear cannot measure stays as it was.
    if (!e1 || !e2 || (e1->Score + e2->Score) / 2 < 0.75) return;
    LineEquation l1, l2;
    l1.SetFromPoints(e1->A, e1->B);
    l2.SetFromPoints(e2->A, e2->B);
    if (auto cut = QrFinderPatternFinder::FinderNear(image, pattern.CentreX, pattern.CentreY, l1.Angle,
                                                     0.7f * secondary.Width + 2))
        pattern.SecondaryCut = *cut;
    if (auto cut = QrFinderPatternFinder::FinderNear(image, pattern.CentreX, pattern.CentreY, l2.Angle,
                                                     0.7f * primary.Width + 2))
        pattern.PrimaryCut = *cut;
}

}  // namespace zelkar::recognition
