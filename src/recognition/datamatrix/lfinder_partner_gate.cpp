// Which grown rectangles of the L-finder's detector can join in a
// merge or a corner pair once validated; the others are not validated.
//
// Validation keeps a rectangle's angle, direction and length and moves it
// across by a quarter pixel a step, each step half a pixel narrower, while
// it is at least a pixel wide, five steps at most (see Shift); so each test
// below is the merge or pair test of the search loosened by that movement
// of both rectangles:
// - a merge needs ends within 5 (Manhattan, so within 5 Euclidean) and
//   angles within 0.05;
// - a pair needs ends within a tenth of the shorter length, lengths less
//   than 5 times apart and directions 60 to 120 degrees apart. A rectangle
//   that can merge with none pairs as itself; a merged segment has the ends
//   of its two members, a direction halfway between theirs (they are within
//   0.05) and any length, so a pair of it with a rectangle that cannot
//   merge needs ends within a tenth of that rectangle's length of an end of
//   one member, at an angle off by 0.025 at most. Rectangles that can merge
//   are kept whatever they pair with.
// The tests are symmetric: a rectangle none of them holds for merges with
// no segment and pairs with none, merged or not, and leaving it out changes
// neither the merges nor the pairs of the others.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/line_segment_detector.hpp"
#include "recognition/datamatrix/segment_rectangle.hpp"

namespace zelkar::recognition {

namespace {

// Room for the single-precision ends and lengths of the tests.
constexpr double kRoom = 0.05;
constexpr double kMergeEnds = 5;
constexpr double kMergeAngle = 0.05 + 1e-5;
// Half the merge angle, with room.
constexpr double kPairAngleSlack = 0.03;
constexpr double kLongestShift = LineSegmentDetector::kValidationShift;
// Two ends within a cell of each other are in neighbouring cells: a cell
// holds any merge and any pair of rectangles whose tenth is within kMergeEnds.
constexpr double kCell = kMergeEnds + 2 * kLongestShift + kRoom;

bool Finite(const SegmentRectangle& s) {
    return std::isfinite(s.X1) && std::isfinite(s.Y1) && std::isfinite(s.X2) && std::isfinite(s.Y2) &&
           std::isfinite(s.Angle) && std::isfinite(s.DirX) && std::isfinite(s.DirY) && std::isfinite(s.Width);
}

// How far validation may move a rectangle of this width across: a quarter
// pixel for each half-pixel narrowing that leaves it at least half a pixel
// wide, five at most (LineSegmentDetector::kValidationShift).
double Shift(double width) {
    const double steps = std::floor(2 * width - 1 + 1e-6);
    return 0.25 * std::clamp(steps, 0.0, 5.0);
}

// A rectangle's end with what the tests take of the rectangle.
struct End {
    double X, Y;
    // Reach: beyond it neither test holds with a rectangle at most as long.
    float Angle, DirX, DirY, Length, Shift, Reach;
    uint32_t Rectangle;
};

double Moved(const End& a, const End& b) { return static_cast<double>(a.Shift) + static_cast<double>(b.Shift) + kRoom; }

// Whether the two rectangles pass the loosened merge test through these ends.
bool MayMerge(const End& a, const End& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, moved = Moved(a, b), reach = kMergeEnds + moved;
    return dx * dx + dy * dy < reach * reach && std::fabs(dx) + std::fabs(dy) < kMergeEnds + std::sqrt(2.0) * moved &&
           std::fabs(a.Angle - b.Angle) < kMergeAngle;
}

// Whether the two rectangles pass the loosened pair test through these
// ends, each as itself when it cannot merge (`mergesA`, `mergesB` false),
// else as itself or as a member of a merged segment.
bool MayPair(const End& a, bool mergesA, const End& b, bool mergesB) {
    const double la = static_cast<double>(a.Length), lb = static_cast<double>(b.Length);
    // The reach: a tenth of the shorter length of the two as they pair;
    // a merged segment can be of any length.
    double tenth = 0.1 * std::max(la, lb);
    if (!mergesA && !mergesB) {
        if (!(std::max(la, lb) < 5 * std::min(la, lb) * 1.001 + kRoom)) return false;
        tenth = 0.1 * std::min(la, lb);
    } else if (!mergesA || !mergesB) {
        tenth = 0.1 * (mergesA ? lb : la);
    }
    const double dx = b.X - a.X, dy = b.Y - a.Y, reach = tenth * 1.001 + Moved(a, b);
    if (!(dx * dx + dy * dy < reach * reach)) return false;
    // Directions 60 to 120 degrees apart (widened by the slack) have a
    // cosine within the slack's of 60 degrees either way. A merged
    // segment's direction is within half the merge angle of its members'.
    static const double kLoose = std::cos(LsdAngles::kPi / 3 - kPairAngleSlack);
    static const double kTight = std::cos(LsdAngles::kPi / 3 - 1e-4);
    const double limit = mergesA || mergesB ? kLoose : kTight;
    const double dot = static_cast<double>(a.DirX) * b.DirX + static_cast<double>(a.DirY) * b.DirY;
    const double norms = (static_cast<double>(a.DirX) * a.DirX + static_cast<double>(a.DirY) * a.DirY) *
                         (static_cast<double>(b.DirX) * b.DirX + static_cast<double>(b.DirY) * b.DirY);
    return !(norms > 0) || dot * dot < limit * limit * norms;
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
        const double dx = s.X2 - s.X1, dy = s.Y2 - s.Y1;
        const auto length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        const auto angle = static_cast<float>(s.Angle);
        const auto dirX = static_cast<float>(s.DirX), dirY = static_cast<float>(s.DirY);
        const double shift = Shift(s.Width);
        const auto reach = static_cast<float>(std::max(kMergeEnds, 0.1 * static_cast<double>(length) * 1.001) +
                                              shift + kLongestShift + 2 * kRoom);
        const auto index = static_cast<uint32_t>(k);
        own[2 * k] = {s.X1, s.Y1, angle, dirX, dirY, length, static_cast<float>(shift), reach, index};
        own[2 * k + 1] = {s.X2, s.Y2, angle, dirX, dirY, length, static_cast<float>(shift), reach, index};
        if (k == 0) {
            left = right = s.X1;
            top = bottom = s.Y1;
        }
        left = std::min({left, s.X1, s.X2});
        right = std::max({right, s.X1, s.X2});
        top = std::min({top, s.Y1, s.Y2});
        bottom = std::max({bottom, s.Y1, s.Y2});
    }
    if (n < 2) return;
    // The ends bucketed by cells, a cell's ends together.
    const double spanX = (right - left) / kCell + 1, spanY = (bottom - top) / kCell + 1;
    if (!(spanX * spanY < static_cast<double>(1 << 22))) return all();
    const auto columns = static_cast<int64_t>(spanX), rows = static_cast<int64_t>(spanY);
    const auto column = [&](double x) {
        return std::clamp<int64_t>(static_cast<int64_t>((x - left) / kCell), 0, columns - 1);
    };
    const auto row = [&](double y) {
        return std::clamp<int64_t>(static_cast<int64_t>((y - top) / kCell), 0, rows - 1);
    };
    const auto cellOf = [&](const End& e) { return static_cast<size_t>(row(e.Y) * columns + column(e.X)); };
    std::vector<uint32_t> first(static_cast<size_t>(columns * rows) + 1, 0);
    for (const End& e : own) ++first[cellOf(e) + 1];
    for (size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
    std::vector<End> ends(2 * n);
    {
        std::vector<uint32_t> next(first.begin(), first.end() - 1);
        for (const End& e : own) ends[next[cellOf(e)]++] = e;
    }
    // Each two ends of a cell and of neighbouring cells, once: from each
    // end, the later ones of its cell and those of the cells after it.
    const auto nearPairs = [&](const auto& test) {
        for (uint32_t p = 0; p < ends.size(); ++p) {
            const End& a = ends[p];
            const int64_t cx = column(a.X), cy = row(a.Y);
            const size_t c = static_cast<size_t>(cy * columns + cx);
            const auto from = [&](uint32_t q, uint32_t end) {
                for (; q < end; ++q) test(a, ends[q]);
            };
            from(p + 1, first[c + 1]);
            if (cx + 1 < columns) from(first[c + 1], first[c + 2]);
            if (cy + 1 < rows) {
                const size_t below = c + static_cast<size_t>(columns);
                from(first[cx > 0 ? below - 1 : below], first[cx + 1 < columns ? below + 2 : below + 1]);
            }
        }
    };
    // The rectangles that may merge (all kept), and the ends that may pair
    // as members of merged segments (of any length): the pairs as they are
    // are among those.
    std::vector<uint8_t> merges(n, 0);
    std::vector<std::pair<uint32_t, uint32_t>> loose;
    nearPairs([&](const End& a, const End& b) {
        if (a.Rectangle == b.Rectangle || (merges[a.Rectangle] != 0 && merges[b.Rectangle] != 0)) return;
        const double dx = b.X - a.X, dy = b.Y - a.Y, reach = std::max(a.Reach, b.Reach);
        if (!(dx * dx + dy * dy < reach * reach)) return;
        if (MayMerge(a, b)) {
            merges[a.Rectangle] = merges[b.Rectangle] = 1;
        } else if (MayPair(a, true, b, true)) {
            loose.emplace_back(static_cast<uint32_t>(&a - ends.data()), static_cast<uint32_t>(&b - ends.data()));
        }
    });
    std::copy(merges.begin(), merges.end(), keep.begin());
    const auto pairs = [&](const End& a, const End& b) {
        if (a.Rectangle == b.Rectangle || (keep[a.Rectangle] != 0 && keep[b.Rectangle] != 0)) return;
        if (MayPair(a, merges[a.Rectangle] != 0, b, merges[b.Rectangle] != 0))
            keep[a.Rectangle] = keep[b.Rectangle] = 1;
    };
    for (const auto& [a, b] : loose) pairs(ends[a], ends[b]);
    // A long rectangle's tenth reaches beyond the neighbouring cells: its
    // ends look further.
    for (const End& a : own) {
        const double reach =
            0.1 * static_cast<double>(a.Length) * 1.001 + static_cast<double>(a.Shift) + kLongestShift + kRoom;
        if (!(reach > kCell)) continue;
        const int64_t x0 = column(a.X - reach), x1 = column(a.X + reach), y0 = row(a.Y - reach), y1 = row(a.Y + reach);
        for (int64_t cy = y0; cy <= y1; ++cy) {
            const size_t base = static_cast<size_t>(cy * columns);
            for (uint32_t q = first[base + static_cast<size_t>(x0)]; q < first[base + static_cast<size_t>(x1) + 1]; ++q)
                pairs(a, ends[q]);
        }
    }
}

}  // namespace zelkar::recognition
