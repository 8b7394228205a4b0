/*
 * Pairs up segments that meet at a roughly right angle and turns one such pair into the corners of
 * a quadrilateral. FindPairs applies the end, length and angle tests, using lengths computed once
 * in the constructor. The segment math depends on call order: OrientTowardCorner puts the shared
 * corner at both second ends, OrderByHandedness then settles which leg is a, and with both done
 * ToQuadrilateral and ToTargetRectangle list matching corners in the same order.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/segment_end_grid.hpp"

namespace zelkar::recognition {

namespace {

float Manhattan(double x1, double y1, double x2, double y2) {
    return std::fabs(static_cast<float>(x1) - static_cast<float>(x2)) + std::fabs(static_cast<float>(y1) - static_cast<float>(y2));
}

double Euclid(double x1, double y1, double x2, double y2) {
    const float dx = static_cast<float>(x1) - static_cast<float>(x2);
    const float dy = static_cast<float>(y1) - static_cast<float>(y2);
    return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

// Only the end coordinates trade places; DirX and DirY stay as they were, so AngleBetween gives
// the same result before and after.
void SwapEnds(SegmentRectangle& s) {
    std::swap(s.X1, s.X2);
    std::swap(s.Y1, s.Y2);
}

// A segment of only its end points.
SegmentRectangle Ends(double x1, double y1, double x2, double y2) {
    SegmentRectangle s;
    s.X1 = static_cast<float>(x1);
    s.Y1 = static_cast<float>(y1);
    s.X2 = static_cast<float>(x2);
    s.Y2 = static_cast<float>(y2);
    return s;
}

}  // namespace

DataMatrixCornerCandidate::DataMatrixCornerCandidate(std::vector<SegmentRectangle> segments)
    : segments_(std::move(segments)) {
    // lengths_[i] belongs to segments_[i]; the pair tests use one index for both lists.
    for (const auto& s : segments_) lengths_.push_back(SegmentLength(s));
}

double DataMatrixCornerCandidate::SegmentLength(const SegmentRectangle& s) { return Euclid(s.X1, s.Y1, s.X2, s.Y2); }

bool DataMatrixCornerCandidate::EndsMeet(size_t i, size_t j) const {
    const SegmentRectangle& a = segments_[i];
    const SegmentRectangle& b = segments_[j];
    const double t = 0.1 * std::min(lengths_[i], lengths_[j]);
    const float manhattan = std::min({Manhattan(a.X1, a.Y1, b.X1, b.Y1), Manhattan(a.X1, a.Y1, b.X2, b.Y2),
                                      Manhattan(a.X2, a.Y2, b.X1, b.Y1), Manhattan(a.X2, a.Y2, b.X2, b.Y2)});
    // Manhattan distance is at most about 1.415 times the straight distance, so this cheap test
    // drops no pair the Euclid test would accept. With a shorter length of 40, t is 4: an offset
    // of (3, 2) gives 5 and 3.61 and passes, while (3, 3) gives 6, gets through here and fails
    // below with 4.24.
    if (manhattan > 1.5 * t) return false;
    const double euclid = std::min({Euclid(a.X1, a.Y1, b.X1, b.Y1), Euclid(a.X1, a.Y1, b.X2, b.Y2),
                                    Euclid(a.X2, a.Y2, b.X1, b.Y1), Euclid(a.X2, a.Y2, b.X2, b.Y2)});
    // The strict comparison means a zero-length segment, with t = 0, meets nothing, which also
    // keeps the length ratio in FindPairs from dividing by zero.
    return euclid < t;
}

double DataMatrixCornerCandidate::AngleBetween(const SegmentRectangle& a, const SegmentRectangle& b) {
    constexpr double kPi = 3.141592653589793;
    double d = std::atan2(a.DirY, a.DirX) - std::atan2(b.DirY, b.DirX);
    // Wraps the difference into one turn: directions of 170 and -100 degrees differ by 270, which
    // becomes -90 and is returned as 90 degrees, in radians.
    if (d <= -kPi) d += 2 * kPi;
    if (d > kPi) d -= 2 * kPi;
    return std::fabs(d);
}

std::vector<SegmentRectangle> DataMatrixCornerCandidate::FindPairs() const {
    std::vector<SegmentRectangle> pairs;
    std::vector<bool> taken(segments_.size(), false);
    // Ends that meet lie within 0.15 of the shorter length of each other:
    // only segments with an end that near are tried, in list order.
    const SegmentEndGrid grid(segments_, 16.0);
    std::vector<size_t> near;
    const auto pairsWith = [&](size_t i, size_t j) {
        if (taken[j] || !EndsMeet(i, j)) return false;
        const double longer = std::max(lengths_[i], lengths_[j]);
        const double shorter = std::min(lengths_[i], lengths_[j]);
        if (!(longer / shorter < 5)) return false;
        const double angle = AngleBetween(segments_[i], segments_[j]);
        // Between 60 and 120 degrees, both limits excluded.
        return angle > 1.0471975511965976 && angle < 2.0943951023931953;
    };
    for (size_t i = 0; i < segments_.size(); ++i) {
        if (taken[i]) continue;
        const SegmentRectangle& a = segments_[i];
        // The segment's own length is at least the shorter of any pair it joins, so this reach
        // covers the limit in EndsMeet.
        const double reach = 0.15 * lengths_[i];
        near.clear();
        grid.Near(a.X1, a.Y1, reach, near);
        grid.Near(a.X2, a.Y2, reach, near);
        std::optional<size_t> partner;
        if (SegmentEndGrid::Finish(near)) {
            for (const size_t j : near) {
                // Skipping lower indices loses nothing: a free earlier segment was already tested
                // against this one, and the tests are symmetric.
                if (j > i && pairsWith(i, j)) {
                    partner = j;
                    break;
                }
            }
        } else {
            // Without a usable near list, all later segments are tried, and again the first match
            // wins.
            for (size_t j = i + 1; j < segments_.size() && !partner; ++j)
                if (pairsWith(i, j)) partner = j;
        }
        if (!partner) continue;
        taken[i] = taken[*partner] = true;
        // Partners sit next to each other in the result, at indices 2k and 2k + 1; segments
        // without a partner are left out.
        pairs.push_back(segments_[i]);
        pairs.push_back(segments_[*partner]);
    }
    return pairs;
}

// Afterwards the second end of each segment is the one nearer the other segment. All four
// distances are taken before any swap, and the test for b looks at both ends of a, so swapping a
// first does not disturb it.
void DataMatrixSegmentMath::OrientTowardCorner(SegmentRectangle& a, SegmentRectangle& b) {
    const float aFirstBFirst = Manhattan(a.X1, a.Y1, b.X1, b.Y1);
    const float aFirstBSecond = Manhattan(a.X1, a.Y1, b.X2, b.Y2);
    const float aSecondBFirst = Manhattan(a.X2, a.Y2, b.X1, b.Y1);
    const float aSecondBSecond = Manhattan(a.X2, a.Y2, b.X2, b.Y2);
    if (std::min(aFirstBFirst, aFirstBSecond) < std::min(aSecondBFirst, aSecondBSecond)) SwapEnds(a);
    if (std::min(aFirstBFirst, aSecondBFirst) < std::min(aFirstBSecond, aSecondBSecond)) SwapEnds(b);
}

SegmentRectangle DataMatrixSegmentMath::ShiftAlong(const SegmentRectangle& s, const SegmentRectangle& other, double f) {
    const double dx = f * (other.X2 - other.X1);
    const double dy = f * (other.Y2 - other.Y1);
    return Ends(s.X1 + dx, s.Y1 + dy, s.X2 + dx, s.Y2 + dy);
}

// Each end moves outward by f times the length: (0, 0)-(100, 0) with f = 0.1 becomes (-10,
// 0)-(110, 0).
SegmentRectangle DataMatrixSegmentMath::ExtendEnds(const SegmentRectangle& s, double f) {
    const double dx = f * (s.X1 - s.X2);
    const double dy = f * (s.Y1 - s.Y2);
    return Ends(s.X1 + dx, s.Y1 + dy, s.X2 - dx, s.Y2 - dy);
}

// Makes the cross product of the two legs, each taken from second end to first, non-negative. With
// y growing downward, a leg going up is then a and a leg going right is b.
void DataMatrixSegmentMath::OrderByHandedness(SegmentRectangle& a, SegmentRectangle& b) {
    if ((a.X1 - a.X2) * (b.Y1 - b.Y2) - (a.Y1 - a.Y2) * (b.X1 - b.X2) < 0) std::swap(a, b);
}

// The corner opposite the shared one is completed as a parallelogram. With a = (0, 0)-(0, 100) and
// b = (80, 100)-(0, 100) the result is (0, 0), (80, 0), (80, 100), (0, 100).
QuadrilateralF DataMatrixSegmentMath::ToQuadrilateral(const SegmentRectangle& a, const SegmentRectangle& b) {
    auto f = [](double v) { return static_cast<float>(v); };
    return {{f(a.X1), f(a.Y1)}, {f(a.X1 + (b.X1 - b.X2)), f(a.Y1 + (b.Y1 - b.Y2))}, {f(b.X1), f(b.Y1)}, {f(a.X2), f(a.Y2)}};
}

QuadrilateralF DataMatrixSegmentMath::ToTargetRectangle(const SegmentRectangle& a, const SegmentRectangle& b) {
    const float lenA = static_cast<float>(Euclid(a.X1, a.Y1, a.X2, a.Y2));
    const float lenB = static_cast<float>(Euclid(b.X1, b.Y1, b.X2, b.Y2));
    return {{0, 0}, {lenB, 0}, {lenB, lenA}, {0, lenA}};
}

}  // namespace zelkar::recognition
