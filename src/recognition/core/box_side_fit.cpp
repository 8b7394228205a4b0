/*
 * Fits a straight line to one side of a box that is dark against a lighter surrounding, and
 * intersects two such lines. Fit scans inward from outside the side for edge points, tries lines
 * through pairs of them, keeps the one Score rates highest and refines it by least squares. All of
 * this happens in side coordinates, S along the side and E inward from the scan start, so the four
 * sides share one method. Only ScanPixel and the last step of Fit translate to image coordinates.
 */
#include "recognition/core/box_side_fit.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelkar::recognition {

namespace {

// An edge found at position S along the side, E pixels in from the scan start.
struct EdgePoint {
    double S, E;
};

// E = A + B S.
struct SideLine {
    // Since S runs along the side, even an upright side has a small finite slope B in this form.
    double A = 0, B = 0;
    double At(double s) const { return A + B * s; }
};

// Pixel k of the scan at position s, counted from outside the box.
Point ScanPixel(const BoxSideFit::Box& box, BoxSide side, int32_t margin, int32_t s, int32_t k) {
    // Step k = margin falls on the box's own side: with Left 100 and margin 5, k = 0 is x = 95 and
    // k = 5 is x = 100.
    switch (side) {
        case BoxSide::Left: return {box.Left - margin + k, s};
        case BoxSide::Right: return {box.Right + margin - k, s};
        case BoxSide::Top: return {s, box.Top - margin + k};
        default: return {s, box.Bottom + margin - k};
    }
}

std::vector<EdgePoint> ScanEdges(const GrayImage& image, const BoxSideFit::Box& box, BoxSide side, int32_t t,
                                 int32_t margin, int32_t depth, int32_t& positions) {
    const bool vertical = side == BoxSide::Left || side == BoxSide::Right;
    const int32_t from = vertical ? box.Top : box.Left, to = vertical ? box.Bottom : box.Right;
    // Long sides are thinned out: a span of 1000 gives step 2 and 501 positions, while a span
    // below 800 is scanned at every pixel.
    const int32_t step = std::max(1, (to - from) / 400);
    std::vector<EdgePoint> points;
    positions = 0;
    for (int32_t s = from; s <= to; s += step) {
        // Counted before the brightness test, so positions that yield no edge still weigh against
        // the fit in the shares that Fit requires.
        ++positions;
        const Point start = ScanPixel(box, side, margin, s, 0);
        int32_t previous = GrayPixelAccess::GetPixel(image, start.X, start.Y);
        if (previous < t) continue;  // dark right outside: no edge to see from here
        for (int32_t k = 1; k <= margin + depth; ++k) {
            const Point p = ScanPixel(box, side, margin, s, k);
            const int32_t v = GrayPixelAccess::GetPixel(image, p.X, p.Y);
            if (v < t) {
                // Places the edge between two pixels by linear interpolation. Here previous >= t >
                // v, so the divisor is positive and frac lies in 0 to below 1. With t = 128,
                // previous = 200, v = 50 and k = 6, frac is 72 / 150 = 0.48 and E is 5.48.
                const double frac = static_cast<double>(previous - t) / static_cast<double>(previous - v);
                points.push_back({static_cast<double>(s), k - 1 + frac});
                break;
            }
            previous = v;
        }
    }
    return points;
}

// Points on the line, minus twice those well outside it: the envelope wins
// over a line through the inner ends of light modules. Two points at a time
// in vector registers, with the plain arithmetic of each (a point within 1 of
// the line is never 2 outside it). A line that can no longer score above
// `beat` (every point left on it) stops early with a score of at most `beat`.
int32_t Score(const std::vector<EdgePoint>& points, const SideLine& line, int32_t beat, int32_t& inliers) {
    static_assert(sizeof(EdgePoint) == 2 * sizeof(double));
    const size_t n = points.size();
    const double* d = reinterpret_cast<const double*>(points.data());
    const __m128d a = _mm_set1_pd(line.A), b = _mm_set1_pd(line.B);
    const __m128d one = _mm_set1_pd(1.0), minusTwo = _mm_set1_pd(-2.0);
    // Negative zero has only the sign bit set, so clearing that bit from r gives its absolute
    // value.
    const __m128d sign = _mm_set1_pd(-0.0);
    // A comparison that holds sets all bits of its lane, which is -1 as an integer; subtracting
    // the mask therefore adds one to the count.
    __m128i in = _mm_setzero_si128(), out = _mm_setzero_si128();
    alignas(16) int64_t counts[4];
    size_t i = 0;
    for (size_t block = 32; i + 2 <= n; block += 32) {
        // Works in blocks of 32 points so that the early stop is tested once per block. The end is
        // rounded down to an even number, leaving an odd last point to the plain loop below.
        for (const size_t end = std::min(block, n & ~size_t{1}); i < end; i += 2) {
            const __m128d p0 = _mm_loadu_pd(d + 2 * i), p1 = _mm_loadu_pd(d + 2 * i + 2);
            const __m128d s = _mm_unpacklo_pd(p0, p1), e = _mm_unpackhi_pd(p0, p1);
            const __m128d r = _mm_sub_pd(e, _mm_add_pd(a, _mm_mul_pd(b, s)));
            in = _mm_sub_epi64(in, _mm_castpd_si128(_mm_cmple_pd(_mm_andnot_pd(sign, r), one)));
            out = _mm_sub_epi64(out, _mm_castpd_si128(_mm_cmplt_pd(r, minusTwo)));
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(counts), in);
        _mm_store_si128(reinterpret_cast<__m128i*>(counts + 2), out);
        // Upper bound of the score, taking every unseen point as an inlier. With 100 points, 32
        // seen, 10 on the line and 8 outside, it is 10 + 68 - 16 = 62. A tie stops as well,
        // because Fit replaces its best line only for a higher score.
        const int64_t best = counts[0] + counts[1] + static_cast<int64_t>(n - i) - 2 * (counts[2] + counts[3]);
        if (best <= beat) {
            inliers = 0;
            return static_cast<int32_t>(std::min<int64_t>(best, beat));
        }
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(counts), in);
    _mm_store_si128(reinterpret_cast<__m128i*>(counts + 2), out);
    int64_t inside = counts[0] + counts[1], outside = counts[2] + counts[3];
    for (; i < n; ++i) {
        const double r = points[i].E - line.At(points[i].S);
        inside += std::abs(r) <= 1.0;
        // A negative r is an edge nearer the scan start than the line, so outside it. Points lying
        // further in cost nothing.
        outside += r < -2.0;
    }
    inliers = static_cast<int32_t>(inside);
    return inliers - 2 * static_cast<int32_t>(outside);
}

// Ordinary least squares over the points within tolerance of a line already found, so that stray
// edges do not pull on the result.
std::optional<SideLine> LeastSquares(const std::vector<EdgePoint>& points, const SideLine& near, double tolerance) {
    double n = 0, ss = 0, se = 0, sss = 0, sse = 0;
    for (const EdgePoint& p : points) {
        if (std::abs(p.E - near.At(p.S)) > tolerance) continue;
        n += 1, ss += p.S, se += p.E, sss += p.S * p.S, sse += p.S * p.E;
    }
    // Becomes 0 when all the points used share one S, where no slope exists. Two points at S = 0
    // and 10 give 2 * 100 - 100 = 100.
    const double det = n * sss - ss * ss;
    if (n < 2 || std::abs(det) < 1e-9) return std::nullopt;
    SideLine line;
    line.B = (n * sse - ss * se) / det;
    line.A = (se - line.B * ss) / n;
    return line;
}

}  // namespace

std::optional<FittedLine> BoxSideFit::Fit(const GrayImage& image, const Box& box, BoxSide side, int32_t threshold,
                                          int32_t margin, int32_t depth, double share) {
    int32_t positions = 0;
    const std::vector<EdgePoint> points = ScanEdges(image, box, side, threshold, margin, depth, positions);
    const size_t n = points.size();
    // At least a third of the positions must show an edge: of 300, 100 points pass and 99 do not.
    // The minimum of 4 also keeps count - 1 below from being 0.
    if (n < 4 || 3 * n < static_cast<size_t>(positions)) return std::nullopt;
    // Pairs of up to 32 evenly spread points, a quarter of the list apart at least.
    std::vector<size_t> picks;
    const size_t count = std::min<size_t>(32, n);
    // Includes the first and last point and repeats none, as n is at least count. For n = 100 the
    // indices run 0, 3, 6 up to 99.
    for (size_t i = 0; i < count; ++i) picks.push_back(i * (n - 1) / (count - 1));
    SideLine best;
    // A line scoring below 0 is never taken; if there is no other, bestInliers stays 0 and the fit
    // is given up below.
    int32_t bestScore = -1, bestInliers = 0;
    for (size_t i = 0; i < picks.size(); ++i) {
        for (size_t j = i + 1; j < picks.size(); ++j) {
            // Points close together would give an unsteady slope. The gap also means two different
            // scan positions, and as S grows along the list, b.S - a.S below is positive.
            if (4 * (picks[j] - picks[i]) < n) continue;
            const EdgePoint& a = points[picks[i]];
            const EdgePoint& b = points[picks[j]];
            SideLine line;
            line.B = (b.E - a.E) / (b.S - a.S);
            line.A = a.E - line.B * a.S;
            int32_t inliers = 0;
            const int32_t score = Score(points, line, bestScore, inliers);
            if (score > bestScore) bestScore = score, bestInliers = inliers, best = line;
        }
    }
    // The share is taken of all scanned positions, not of the edges found: 0.5 of 300 positions
    // asks for 150 inliers.
    if (bestInliers < share * positions || bestInliers < 4) return std::nullopt;
    // The tolerance is wider than the inlier band of 1 in Score, so points just missed by a line
    // drawn through only two points still count.
    const auto line = LeastSquares(points, best, 1.5);
    if (!line) return std::nullopt;
    // Two points of the line in image coordinates.
    auto imagePoint = [&](double s) {
        const double e = line->At(s);
        // E starts margin pixels outside the box, so the margin is taken off again: Left 100,
        // margin 5 and e = 5.48 give x = 100.48.
        const double m = margin;
        switch (side) {
            case BoxSide::Left: return PointF{static_cast<float>(box.Left - m + e), static_cast<float>(s)};
            case BoxSide::Right: return PointF{static_cast<float>(box.Right + m - e), static_cast<float>(s)};
            case BoxSide::Top: return PointF{static_cast<float>(s), static_cast<float>(box.Top - m + e)};
            default: return PointF{static_cast<float>(s), static_cast<float>(box.Bottom + m - e)};
        }
    };
    // S grows along the list, so the direction points to larger Y on the left and right sides and
    // to larger X on the top and bottom.
    const PointF a = imagePoint(points.front().S), b = imagePoint(points.back().S);
    const double dx = b.X - a.X, dy = b.Y - a.Y, length = std::hypot(dx, dy);
    if (length < 1e-6) return std::nullopt;
    return FittedLine{a, {static_cast<float>(dx / length), static_cast<float>(dy / length)}};
}

std::optional<PointF> BoxSideFit::Intersect(const FittedLine& a, const FittedLine& b) {
    // For unit directions, as Fit returns them, this is the sine of the angle between the lines.
    const double cross = double{a.Direction.X} * b.Direction.Y - double{a.Direction.Y} * b.Direction.X;
    if (std::abs(cross) < 0.2) return std::nullopt;  // within about 11 degrees of parallel
    const double wx = double{b.Origin.X} - a.Origin.X, wy = double{b.Origin.Y} - a.Origin.Y;
    // Distance along a from its origin to the crossing; taking the cross product with b's
    // direction removes the unknown distance along b. For a from (0, 10) along (1, 0) and b from
    // (50, 0) along (0, 1), cross is 1 and t is 50, giving (50, 10).
    const double t = (wx * b.Direction.Y - wy * b.Direction.X) / cross;
    return PointF{static_cast<float>(a.Origin.X + t * a.Direction.X), static_cast<float>(a.Origin.Y + t * a.Direction.Y)};
}

}  // namespace zelkar::recognition
