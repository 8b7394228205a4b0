// Which grown rectangles of the L-finder's detector can take part in a
// merge or a corner pair once validated; the others are not validated.
//
// Validation keeps a rectangle's angle, direction and length and moves its
// ends across by at most LineSegmentDetector::kValidationShift, so each
// test below is the merge or pair test of the search loosened by that
// movement of both rectangles:
// - a merge needs ends within 5 (Manhattan, so within 5 Euclidean) and
//   angles within 0.05;
// - a pair needs ends within a tenth of the shorter length and directions
//   60 to 120 degrees apart; a merged segment has the ends of its two
//   parts, a direction halfway between theirs (they are within 0.05) and
//   any length, so a pair with it needs ends within a tenth of the other
//   segment's length of an end of one part, at an angle off by 0.025 at
//   most. A tenth of the longer of the two lengths bounds both cases.
// The tests are symmetric: a rectangle none of them holds for merges with
// no segment and pairs with none, merged or not, and leaving it out changes
// neither the merges nor the pairs of the others.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/line_segment_detector.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kPi = 3.141592653589793;
// Both rectangles moved, and the single-precision ends of the tests.
constexpr double kSlack = 2 * LineSegmentDetector::kValidationShift + 0.05;
constexpr double kMergeReach = 5 + kSlack;
constexpr double kMergeAngle = 0.05 + 1e-5;
// Half the merge angle, with room.
constexpr double kPairAngleSlack = 0.03;
constexpr double kCell = 8;

bool Finite(const SegmentRectangle& s) {
    return std::isfinite(s.X1) && std::isfinite(s.Y1) && std::isfinite(s.X2) && std::isfinite(s.Y2) &&
           std::isfinite(s.Angle) && std::isfinite(s.DirX) && std::isfinite(s.DirY);
}

// A rectangle's end with what the tests take of the rectangle.
struct End {
    double X, Y;
    float Angle, Direction, Length;
    uint32_t Rectangle;
};

// Whether the two rectangles pass the loosened merge or pair test through
// these ends.
bool MayJoin(const End& a, const End& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, squared = dx * dx + dy * dy;
    const double pairReach = 0.1 * std::max(a.Length, b.Length) * 1.001 + kSlack;
    if (!(squared < std::max(kMergeReach, pairReach) * std::max(kMergeReach, pairReach))) return false;
    if (squared < kMergeReach * kMergeReach && std::fabs(a.Angle - b.Angle) < kMergeAngle) return true;
    if (!(squared < pairReach * pairReach)) return false;
    const double angle = std::fabs(LsdAngles::SignedDifference(a.Direction, b.Direction));
    return angle > kPi / 3 - kPairAngleSlack && angle < 2 * kPi / 3 + kPairAngleSlack;
}

}  // namespace

void DataMatrixLFinderSearch::MarkPossiblePartners(const std::vector<SegmentRectangle>& rectangles,
                                                   std::vector<uint8_t>& keep) {
    const size_t n = rectangles.size();
    const auto all = [&] { std::fill(keep.begin(), keep.end(), uint8_t{1}); };
    std::vector<End> own(2 * n);
    double left = 0, top = 0, right = 0, bottom = 0;
    for (size_t k = 0; k < n; ++k) {
        const SegmentRectangle& s = rectangles[k];
        // A value that is not finite takes the tests out of their bounds:
        // every rectangle is validated.
        if (!Finite(s)) return all();
        // Single precision, the tests loosened by far more than its rounding.
        const auto length = static_cast<float>(std::hypot(s.X2 - s.X1, s.Y2 - s.Y1));
        const auto angle = static_cast<float>(s.Angle), direction = static_cast<float>(std::atan2(s.DirY, s.DirX));
        own[2 * k] = {s.X1, s.Y1, angle, direction, length, static_cast<uint32_t>(k)};
        own[2 * k + 1] = {s.X2, s.Y2, angle, direction, length, static_cast<uint32_t>(k)};
        const double xs[2] = {s.X1, s.X2}, ys[2] = {s.Y1, s.Y2};
        for (int e = 0; e < 2; ++e) {
            if (k == 0 && e == 0) {
                left = right = xs[0];
                top = bottom = ys[0];
            }
            left = std::min(left, xs[e]);
            right = std::max(right, xs[e]);
            top = std::min(top, ys[e]);
            bottom = std::max(bottom, ys[e]);
        }
    }
    if (n < 2) return;
    // The ends bucketed by cells of kCell, a cell's ends together.
    const double spanX = (right - left) / kCell + 1, spanY = (bottom - top) / kCell + 1;
    if (!(spanX * spanY < static_cast<double>(1 << 22))) return all();
    const auto columns = static_cast<int64_t>(spanX), rows = static_cast<int64_t>(spanY);
    const auto cellOf = [&](double x, double y) {
        const auto cx = std::clamp<int64_t>(static_cast<int64_t>((x - left) / kCell), 0, columns - 1);
        const auto cy = std::clamp<int64_t>(static_cast<int64_t>((y - top) / kCell), 0, rows - 1);
        return static_cast<size_t>(cy * columns + cx);
    };
    std::vector<uint32_t> first(static_cast<size_t>(columns * rows) + 1, 0);
    for (const SegmentRectangle& s : rectangles) {
        ++first[cellOf(s.X1, s.Y1) + 1];
        ++first[cellOf(s.X2, s.Y2) + 1];
    }
    for (size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
    std::vector<End> ends(2 * n);
    {
        std::vector<uint32_t> next(first.begin(), first.end() - 1);
        for (const End& e : own) ends[next[cellOf(e.X, e.Y)]++] = e;
    }
    // A pair within the reach of the longer one is found from its ends:
    // beyond the reach no end of another at most as long passes a test.
    for (size_t i = 0; i < n; ++i) {
        const double reach = std::max(5.0, 0.1 * static_cast<double>(own[2 * i].Length) * 1.001) + kSlack;
        for (int e = 0; e < 2; ++e) {
            const End& a = own[2 * i + static_cast<size_t>(e)];
            const double x = a.X, y = a.Y;
            const auto x0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor((x - reach - left) / kCell)));
            const auto x1 = std::min<int64_t>(columns - 1, static_cast<int64_t>(std::floor((x + reach - left) / kCell)));
            const auto y0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor((y - reach - top) / kCell)));
            const auto y1 = std::min<int64_t>(rows - 1, static_cast<int64_t>(std::floor((y + reach - top) / kCell)));
            for (int64_t cy = y0; cy <= y1; ++cy) {
                const size_t row = static_cast<size_t>(cy * columns);
                for (uint32_t q = first[row + static_cast<size_t>(x0)]; q < first[row + static_cast<size_t>(x1) + 1]; ++q) {
                    const End& b = ends[q];
                    const size_t j = b.Rectangle;
                    if (j == i || (keep[i] != 0 && keep[j] != 0)) continue;
                    if (MayJoin(a, b)) keep[i] = keep[j] = 1;
                }
            }
        }
    }
}

}  // namespace zelkar::recognition
