#include "recognition/datamatrix/datamatrix_deskewer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>

#include "recognition/core/image_ops.hpp"
#include "recognition/core/run_tracer.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/datamatrix/line_value_stretches.hpp"
#include "recognition/datamatrix/line_walk_patterns.hpp"
#include "util/grids.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kPi = 3.141592653589793;

// Point orders of the corner estimates, as 32-bit differences.
int32_t XThenY(Point a, Point b) { return a.X != b.X ? WrappingSub(a.X, b.X) : WrappingSub(a.Y, b.Y); }
int32_t XThenYDesc(Point a, Point b) { return a.X != b.X ? WrappingSub(a.X, b.X) : WrappingSub(b.Y, a.Y); }
int32_t XDescThenYDesc(Point a, Point b) { return a.X != b.X ? WrappingSub(b.X, a.X) : WrappingSub(b.Y, a.Y); }

template <class Order>
Point First(const std::vector<Point>& points, Order order) {
    return *std::min_element(points.begin(), points.end(), [&](Point a, Point b) { return order(a, b) < 0; });
}

// A dark corner estimate pushed outward along the dark area.
Point PushOut(Point p, int32_t hStep, int32_t vStep, const GrayImage& image) {
    if (GrayPixelAccess::GetPixelAtPoint(image, p) > 128) return p;
    p = RunTracer::FollowHorizontal(p, hStep, image, 129);
    return RunTracer::FollowVertical(p, vStep, image, 129);
}

}  // namespace

std::optional<DeskewedCandidate> DataMatrixDeskewer::DeskewCandidate(const GrayImage& image,
                                                                    const DataMatrixCandidate& candidate,
                                                                    WholeLineLevels* levels) {
    try {
        if (candidate.Area() > 250000.0f) return std::nullopt;
        const auto q = FindEdgeQuadrilateral(image, {candidate.Left, candidate.Top}, {candidate.Right, candidate.Bottom},
                                             levels, true);
        if (!q) return std::nullopt;
        const auto skewed = Skew(q->P1, q->P3);
        if (!skewed) return std::nullopt;
        const float skew = *skewed;
        DeskewedCandidate result;
        result.Image = RotateRegion(image, *q, -skew);
        const int32_t w = result.Image.Width, h = result.Image.Height;
        result.Frame = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
        result.SkewDegrees = skew;
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Quadrilateral> DataMatrixDeskewer::FindEdgeQuadrilateral(const GrayImage& image, Point tl, Point br,
                                                                      WholeLineLevels* levels, bool skewedOnly) {
    const int32_t l = tl.X, t = tl.Y, r = br.X, b = br.Y;
    const int32_t sx = std::max<int32_t>(2, std::abs(r - l) / 20);
    const int32_t sy = std::max<int32_t>(2, std::abs(b - t) / 20);
    std::vector<Segment> lines;
    for (int32_t g = l; g <= r; g += sx)
        for (int32_t h = l; h <= r; h += sx) lines.push_back({{g, t}, {h, b}});
    const auto vertical = SelectEdgeSegments(image, tl, br, lines, levels);
    if (vertical.empty()) return std::nullopt;
    const int32_t maxX = image.Width - 1, maxY = image.Height - 1;
    std::vector<Point> upper, lower, right;
    for (const auto& v : vertical) {
        upper.push_back(v.first);
        lower.push_back(v.second);
    }
    // The left side (its corners P1 and P3) comes from the upright edges
    // alone: when it leans too little the level edges are not looked for.
    Point cTL = PushOut(First(upper, XThenY), -1, -1, image);
    Point cBL = PushOut(First(lower, XThenYDesc), -1, 1, image);
    const Point p1{std::max(0, cTL.X - 5), std::max(0, cTL.Y - 5)}, p3{std::max(0, cBL.X - 5), std::min(maxY, cBL.Y + 5)};
    if (skewedOnly && !Skew(p1, p3)) return std::nullopt;
    lines.clear();
    for (int32_t g = t; g <= b; g += sy)
        for (int32_t h = t; h <= b; h += sy) lines.push_back({{l, g}, {r, h}});
    const auto horizontal = SelectEdgeSegments(image, tl, br, lines, levels);
    if (vertical.empty() || horizontal.empty()) return std::nullopt;
    if (IsAxisAligned(vertical, true) && IsAxisAligned(horizontal, false)) return std::nullopt;

    bool crossing = false;
    for (const auto& v : vertical) {
        for (const auto& h : horizontal) {
            const Point p = IntersectLines(v.first, v.second, h.first, h.second);
            if (p.X > 0 && p.X <= r && p.Y > 0 && p.Y <= b) crossing = true;
        }
    }
    if (!crossing) return std::nullopt;

    for (const auto& h : horizontal) right.push_back(h.second);
    // The top right corner from the corners before they were pushed out.
    const Point tl0 = First(upper, XThenY), bl0 = First(lower, XThenYDesc);
    Point cBR = First(right, XDescThenYDesc);
    Point cTR{tl0.X + cBR.X - bl0.X, tl0.Y + cBR.Y - bl0.Y};
    cTR = PushOut(cTR, 1, -1, image);
    cBR = PushOut(cBR, 1, 1, image);
    if (!HasEqualOppositeSides(cTL, cTR, cBL, cBR)) return std::nullopt;

    Quadrilateral q;
    q.P1 = p1;
    q.P2 = {std::min(maxX, cTR.X + 5), std::max(0, cTR.Y - 5)};
    q.P3 = p3;
    q.P4 = {std::min(maxX, cBR.X + 5), std::min(maxY, cBR.Y + 5)};
    return q;
}

std::vector<DataMatrixDeskewer::Segment> DataMatrixDeskewer::SelectEdgeSegments(const GrayImage& image, Point tl,
                                                                               Point br,
                                                                               const std::vector<Segment>& lines,
                                                                               WholeLineLevels* levels) {
    // Pixels are read directly below: a picture without its pixels has no edge.
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() < static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
        return {};
    std::optional<WholeLineLevels> own;
    if (levels == nullptr || &levels->Image() != &image) levels = &own.emplace(image);
    const double boxHeight = std::abs(static_cast<double>(tl.Y) - br.Y);
    // The shortest run that can be kept.
    const double need = std::ceil(0.9 * boxHeight);
    int32_t best = -2147483647 - 1;
    std::vector<Segment> result;
    std::vector<int32_t> runs;
    std::vector<Point> points;
    std::vector<uint8_t> values;
    // Lines of one extent share their walk.
    LineWalkPatterns walks(image);
    // One histogram for every line, emptied bin by bin after each.
    std::array<int64_t, 256> histogram{};
    for (auto [a, b] : lines) {
        // Clamped ends (those inside stay): every point lies inside the
        // image. No run is longer than its line, and once a run is kept only
        // one at least as long can be kept: the length a run must reach.
        if (!image.Contains(a) || !image.Contains(b)) image.ClampPoints(a, b);
        const double reach = std::max(need, static_cast<double>(best));
        const auto count = static_cast<double>(std::max(std::abs(int64_t{b.X} - a.X), std::abs(int64_t{b.Y} - a.Y)) + 1);
        if (count < 0.9 * boxHeight || count < reach) continue;
        // The line's values once, for its threshold (the whole image column
        // or row for an upright or level line, as the gray image takes it)
        // and for its runs; its points only for a line with a long enough run.
        int32_t t = 0, lowest = 255, highest = 0;
        const bool diagonal = a.X != b.X && a.Y != b.Y;
        // A run that reaches the length covers the core of the line that
        // every such stretch covers: a value there that cannot be dark ends
        // the line before the rest of it is read. A split lies at most at
        // the highest level of what it splits, or is 2 for one level alone:
        // for an upright or level line that of its whole column or row (its
        // highest level is cheaper than its split), for a diagonal line its
        // own (which a core value at least every value outside is, or is below).
        const auto core = static_cast<size_t>(reach);
        if (!diagonal) {
            const int32_t bound = std::max(a.X == b.X ? levels->ColumnHighest(a.X) : levels->RowHighest(a.Y), 2);
            if (!walks.ValuesUnlessCoreReaches(a, b, core, [bound](int32_t) { return bound; }, values)) continue;
            const WholeLineLevels::Levels& whole = a.X == b.X ? levels->Column(a.X) : levels->Row(a.Y);
            t = whole.Threshold, lowest = whole.Lowest, highest = whole.Highest;
        } else if (!walks.ValuesUnlessCoreReaches(a, b, core, [](int32_t outside) { return std::max(outside, 2); },
                                                  values)) {
            continue;
        }
        if (diagonal) {
            line_value_stretches::Extremes(values.data(), 0, values.size(), lowest, highest);
            // With two levels or more the split lies at most at the highest
            // level, so a kept (dark) run holds none of it: without a long
            // enough stretch below it the line keeps nothing.
            if (lowest < highest && !line_value_stretches::HasStretchBelow(values, highest, reach)) continue;
        }
        // The split lies above the lowest level and at most at the highest:
        // a pixel of each within the stretch that every long enough stretch
        // of the line covers breaks every dark and every light run there, so
        // no run reaches the length (needs a stretch over half the line).
        if (lowest < highest && line_value_stretches::CrossesBothExtremes(values, reach, lowest, highest)) continue;
        if (diagonal) {
            for (const uint8_t v : values) ++histogram[v];
            t = OtsuThresholdOfHistogram(histogram, static_cast<int64_t>(values.size()), lowest, highest);
            std::fill(histogram.begin() + lowest, histogram.begin() + highest + 1, 0);
        }
        // A run is kept only when it is dark and at least the length: a line
        // without so long a stretch below its split keeps nothing.
        if (!line_value_stretches::HasStretchBelow(values, t, reach)) continue;
        runs.clear();
        bool previousDark = false;
        for (const uint8_t v : values) {
            const bool dark = v < t;
            if (!runs.empty() && dark == previousDark) {
                ++runs.back();
            } else {
                runs.push_back(1);
            }
            previousDark = dark;
        }
        if (runs.empty()) continue;
        const int32_t longest = *std::max_element(runs.begin(), runs.end());
        if (longest < 0.9 * boxHeight) continue;
        image.LinePoints(a, b, points);
        int64_t offset = 0;
        for (const int32_t run : runs) {
            const int64_t start = offset;
            offset += run;
            if (run != longest) continue;
            const Point first = CheckedAt(points, start);
            if (GrayPixelAccess::GetPixelAtPoint(image, first) >= t || longest < best) continue;
            const Point last = offset < static_cast<int64_t>(points.size()) ? points[static_cast<size_t>(offset)] : points.back();
            if (result.size() == 5) result.erase(result.begin());
            result.push_back({first, last});
            best = longest;
        }
    }
    return result;
}

GrayImage DataMatrixDeskewer::RotateRegion(const GrayImage& image, const Quadrilateral& quad, float angle) {
    const Point corners[4] = {quad.P1, quad.P2, quad.P3, quad.P4};
    int32_t minX = corners[0].X, maxX = corners[0].X, minY = corners[0].Y, maxY = corners[0].Y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    const GrayImage crop = ImageOps::Crop(image, {minX, minY, maxX - minX + 1, maxY - minY + 1});
    const int32_t side = 2 * std::max(crop.Width, crop.Height);
    const double radians = std::fabs(static_cast<double>(angle)) * kPi / 180.0;
    const bool direction = angle > 0;
    // Offsets that map the square's centre onto the crop's centre.
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    const float g = direction ? s : -s;
    const float f = direction ? -s : s;
    const float half = static_cast<float>(side) / 2;
    const float dx = static_cast<float>(crop.Width) / 2 - (c + g) * half;
    const float dy = static_cast<float>(crop.Height) / 2 - (f + c) * half;
    const GrayImage turned = ImageOps::RotateInto(crop, side, side, 255, direction, dx, dy, radians);

    const int32_t t = image.OtsuThresholdOfRegion(quad);
    const int32_t w = turned.Width, h = turned.Height;
    std::vector<int32_t> rowMarks(static_cast<size_t>(h), 0), columnMarks(static_cast<size_t>(w), 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (turned.Pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] <= t) {
                ++rowMarks[static_cast<size_t>(y)];
                ++columnMarks[static_cast<size_t>(x)];
            }
        }
    }
    auto firstOver = [](const std::vector<int32_t>& marks, double limit, bool fromEnd) {
        const int32_t n = static_cast<int32_t>(marks.size());
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = fromEnd ? n - 1 - i : i;
            if (marks[static_cast<size_t>(k)] > limit) return k;
        }
        return 0;
    };
    const int32_t top = firstOver(rowMarks, 0.1 * w, false);
    const int32_t bottom = firstOver(rowMarks, 0.1 * w, true);
    const int32_t left = firstOver(columnMarks, 0.1 * h, false);
    const int32_t right = firstOver(columnMarks, 0.1 * h, true);
    if (right < left || bottom < top) throw ArgumentException("The trimmed window is empty.");
    GrayImage out(right - left + 1, bottom - top + 1);
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const bool dark = turned.Pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] <= t;
            out.Pixels[static_cast<size_t>(y - top) * static_cast<size_t>(out.Width) + static_cast<size_t>(x - left)] =
                dark ? 0 : 1;
        }
    }
    return out;
}

}  // namespace zelkar::recognition
