// Strip scans of the finder search: rows, row boxes and oblique cuts
// matched against the 1:1:3:1:1 template.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {

namespace {

constexpr std::array<uint8_t, 5> kTemplate = {1, 1, 3, 1, 1};
constexpr int32_t kSmallestRange = 25;

// Pixels x0 .. x1 - 1 of row y (an image whose size was checked).
std::span<const uint8_t> Row(const GrayImage& image, int32_t y, int32_t x0, int32_t x1) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.Width) + static_cast<size_t>(x0);
    return std::span<const uint8_t>(image.Pixels).subspan(at, static_cast<size_t>(x1 - x0));
}

}  // namespace

std::optional<GrayImage> QrFinderPatternFinder::BinarizeIfContrast(const GrayImage& strip, int32_t smallestRange) {
    const auto t = ContrastLevel(strip.Pixels, smallestRange);
    if (!t) return std::nullopt;
    return Binarizer::ApplyThreshold(strip, *t);
}

const std::vector<RunPatternMatch>& QrFinderPatternFinder::MatchStrip(std::span<const uint8_t> pixels,
                                                                      float tolerance, float quality,
                                                                      QrStripScratch& scratch) {
    const auto t = ContrastLevel(pixels, kSmallestRange);
    if (!t) {
        scratch.Matches.clear();
        return scratch.Matches;
    }
    RunsAtLevel(pixels, *t, scratch.Runs);
    return MatchRuns(tolerance, quality, scratch);
}

namespace {

// Run lengths in sevenths of the window (7 L / sum) within the tolerance of
// the modules, widened by a twentieth of a module: a window outside these
// bounds in whole numbers is far outside the float test of the pattern match,
// which turns it down.
struct RatioBounds {
    double OneLow, OneHigh, ThreeLow, ThreeHigh;
    // With the core's lowest bound above the ones' highest (tolerances below
    // 0.95), a core no longer than one of its four neighbours is outside.
    bool CoreLongest;
    explicit RatioBounds(float tolerance) {
        const double t = static_cast<double>(tolerance) + 0.05;
        OneLow = 1 - t;
        OneHigh = 1 + t;
        ThreeLow = 3 - t;
        ThreeHigh = 3 + t;
        CoreLongest = ThreeLow > OneHigh;
    }
    bool MayMatch(const PixelRun* r) const {
        const int32_t core = r[2].Length;
        if (CoreLongest && (core <= r[0].Length || core <= r[1].Length || core <= r[3].Length || core <= r[4].Length))
            return false;
        const int64_t sum = int64_t{r[0].Length} + r[1].Length + r[2].Length + r[3].Length + r[4].Length;
        const double s = static_cast<double>(sum);
        const auto within = [&](int32_t length, double low, double high) {
            const double sevenths = 7.0 * static_cast<double>(length);
            return sevenths >= low * s && sevenths <= high * s;
        };
        return sum > 0 && within(r[2].Length, ThreeLow, ThreeHigh) && within(r[0].Length, OneLow, OneHigh) &&
               within(r[4].Length, OneLow, OneHigh) && within(r[1].Length, OneLow, OneHigh) &&
               within(r[3].Length, OneLow, OneHigh);
    }
};

// Windows of dark, light, dark, light, dark whose middle dark run is at least
// 3 pixels long, matched against 1:1:3:1:1.
void MatchTemplate(const std::vector<PixelRun>& runs, float tolerance, float quality,
                   std::vector<RunPatternMatch>& matches) {
    matches.clear();
    const RatioBounds bounds(tolerance);
    const int32_t n = static_cast<int32_t>(runs.size());
    for (int32_t i = 2; i < n && n - i >= 3;) {
        const PixelRun& core = runs[static_cast<size_t>(i)];
        if (core.Colour != 0) {
            ++i;
            continue;
        }
        if (core.Length >= 3 && bounds.MayMatch(&runs[static_cast<size_t>(i) - 2]))
            if (auto m = ScanRunAnalysis::MatchRunPattern(runs, i - 2, kTemplate, 7.0f, tolerance, quality))
                matches.push_back(*m);
        // The light run after a dark one is no core.
        i += runs[static_cast<size_t>(i) + 1].Colour != 0 ? 2 : 1;
    }
}

}  // namespace

std::vector<RunPatternMatch> QrFinderPatternFinder::MatchFinderRuns(const GrayImage& binarized, float tolerance,
                                                                    float quality) {
    return MatchFinderRuns(std::span<const uint8_t>(binarized.Pixels), tolerance, quality);
}

std::vector<RunPatternMatch> QrFinderPatternFinder::MatchFinderRuns(std::span<const uint8_t> binarized,
                                                                    float tolerance, float quality) {
    QrStripScratch scratch;
    return MatchFinderRuns(binarized, tolerance, quality, scratch);
}

const std::vector<RunPatternMatch>& QrFinderPatternFinder::MatchFinderRuns(std::span<const uint8_t> binarized,
                                                                           float tolerance, float quality,
                                                                           QrStripScratch& scratch) {
    ScanRunAnalysis::RunValuesOfRow(binarized, scratch.Runs);
    return MatchRuns(tolerance, quality, scratch);
}

const std::vector<RunPatternMatch>& QrFinderPatternFinder::MatchRuns(float tolerance, float quality,
                                                                     QrStripScratch& scratch) {
    const std::vector<PixelRun>& runs = scratch.Runs;
    std::vector<RunPatternMatch>& matches = scratch.Matches;
    MatchTemplate(runs, tolerance, quality, matches);
    if (runs.empty()) return matches;
    // Without an inner run of one pixel nothing merges (neighbouring runs
    // always differ): the second pass would see the same runs.
    if (runs.size() < 3) return matches;
    bool lightSpecks = false, darkSpecks = false;
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        if (runs[i].Length <= 1) (runs[i].Colour != 0 ? lightSpecks : darkSpecks) = true;
    if (!lightSpecks && !darkSpecks) return matches;
    // A second pass over the runs with one-pixel specks absorbed, light ones
    // first. A merge of a colour without inner specks would copy the runs:
    // the inner dark specks after the light merge are among those before it.
    const std::vector<PixelRun>* merged = &runs;
    if (lightSpecks) {
        ScanRunAnalysis::MergeShortRunValues(runs, 255, 1, scratch.Twice);
        merged = &scratch.Twice;
    }
    if (darkSpecks) {
        ScanRunAnalysis::MergeShortRunValues(*merged, 0, 1, scratch.Merged);
        merged = &scratch.Merged;
    }
    if (merged->size() == runs.size()) return matches;
    MatchTemplate(*merged, tolerance, quality, scratch.Second);
    for (const RunPatternMatch& m : scratch.Second)
        if (ScanRunAnalysis::FindMatchingRun(matches, m, 2) < 0) matches.push_back(m);
    return matches;
}

QrHitList QrFinderPatternFinder::ScanRows(const GrayImage& image, int32_t step, int32_t offsetX, int32_t offsetY) {
    QrHitList hits;
    if (image.Width <= 0) return hits;
    ImageOps::CheckedPixelCount(image);
    QrStripScratch scratch;
    for (int32_t y = 0; y < image.Height; y += step) {
        for (const RunPatternMatch& m : MatchStrip(Row(image, y, 0, image.Width), 0.8f, 0.55f, scratch))
            hits.push_back(QrFinderRowHit::Make(m.Score, {offsetX + m.Start, offsetY + y}, {offsetX + m.End, offsetY + y}));
    }
    return hits;
}

QrHitList QrFinderPatternFinder::ScanRowSegments(const GrayImage& image, int32_t length) {
    QrHitList hits;
    if (image.Width <= length) return hits;
    ImageOps::CheckedPixelCount(image);
    QrStripScratch scratch;
    const int32_t step = length / 2;
    for (int32_t y = 0; y < image.Height; ++y) {
        const size_t rowStart = hits.size();
        for (int32_t x0 = 0; x0 < image.Width - step; x0 += step) {
            const int32_t x1 = std::min(x0 + length, image.Width);
            for (const RunPatternMatch& m : MatchStrip(Row(image, y, x0, x1), 0.8f, 0.55f, scratch)) {
                // A finder inside two overlapping segments is one hit.
                const Point start{x0 + m.Start, y}, end{x0 + m.End, y};
                const bool seen = std::any_of(hits.begin() + static_cast<ptrdiff_t>(rowStart), hits.end(),
                                              [&](const QrFinderRowHit& h) { return h.Start() == start && h.End() == end; });
                if (!seen) hits.push_back(QrFinderRowHit::Make(m.Score, start, end));
            }
        }
    }
    return hits;
}

QrHitList QrFinderPatternFinder::ScanRowsInBox(const GrayImage& image, const Rectangle& box) {
    QrHitList hits;
    if (box.Width <= 0 || box.Height <= 0) return hits;
    const Rectangle r = ImageOps::ClipToImage(image, box);
    if (r.Width <= 0 || r.Height <= 0) return hits;
    ImageOps::CheckedPixelCount(image);
    // Candidates are many and their boxes small: the buffers are kept by the thread.
    thread_local QrStripScratch scratch;
    const std::vector<RunPatternMatch>* matches = nullptr;
    for (int32_t y = r.Y; y < r.Y + r.Height; ++y) {
        const std::span<const uint8_t> strip = Row(image, y, r.X, r.X + r.Width);
        // A strip of the same pixels as the one above has its matches (the
        // rows of enlarged and drawn pictures repeat).
        if (y == r.Y || strip[0] != strip.data()[-image.Width] ||
            std::memcmp(strip.data(), strip.data() - image.Width, strip.size()) != 0)
            matches = &MatchStrip(strip, 0.8f, 0.65f, scratch);
        for (const RunPatternMatch& m : *matches)
            hits.push_back(QrFinderRowHit::Make(m.Score, {r.X + m.Start, y}, {r.X + m.End, y}));
    }
    return hits;
}

namespace {

// The matches along the points: their pixels (light outside the picture) at
// the strip's own level. Cuts are many and short: the pixels and the strip
// buffers are kept by the thread, valid until the next call.
const std::vector<RunPatternMatch>& MatchAlong(const GrayImage& image, const std::vector<Point>& points) {
    thread_local std::vector<uint8_t> values;
    thread_local QrStripScratch scratch;
    values.clear();
    const auto inside = [&](Point p) { return p.X >= 0 && p.Y >= 0 && p.X < image.Width && p.Y < image.Height; };
    if (image.Pixels.size() == static_cast<size_t>(std::max(image.Width, 0)) * static_cast<size_t>(std::max(image.Height, 0))) {
        const size_t stride = static_cast<size_t>(image.Width);
        for (const Point& p : points)
            values.push_back(inside(p) ? image.Pixels[static_cast<size_t>(p.X) + static_cast<size_t>(p.Y) * stride] : 255);
    } else {
        // A pixel array of another size: the checked read fails past its end.
        for (const Point& p : points) values.push_back(inside(p) ? image.GetPixel(p.X, p.Y) : 255);
    }
    return QrFinderPatternFinder::MatchStrip(values, 0.7f, 0.75f, scratch);
}

}  // namespace

QrHitList QrFinderPatternFinder::ScanPoints(const GrayImage& image, const std::vector<Point>& points, int32_t offsetX,
                                            int32_t offsetY) {
    QrHitList hits;
    if (points.empty()) return hits;
    for (const RunPatternMatch& m : MatchAlong(image, points)) {
        const Point s = points.at(static_cast<size_t>(m.Start)), e = points.at(static_cast<size_t>(m.End));
        hits.push_back(QrFinderRowHit::Make(m.Score, {s.X + offsetX, s.Y + offsetY}, {e.X + offsetX, e.Y + offsetY}));
    }
    return hits;
}

std::optional<QrFinderRowHit> QrFinderPatternFinder::FinderNear(const GrayImage& image, float x, float y,
                                                                double angle, float L) {
    const LineEquation line = Geometry2D::LineAtAngle(angle, x, y);
    const PointPair ends = Geometry2D::PointsAlongLine(line, L, x, y);
    const Point from = Geometry2D::RoundPoint(ends.First.X, ends.First.Y);
    const Point to = Geometry2D::RoundPoint(ends.Second.X, ends.Second.Y);
    // Within 2 pixels of the point; a quarter module for modules above 8
    // pixels, whose blur and tilt move the centre by more.
    const double tolerance = std::max(2.0, 0.25 * (static_cast<double>(L) - 2) / 4.9);
    // The first hit of the cut (ScanPoints without its list), the cut's
    // points kept by the thread.
    thread_local std::vector<Point> points;
    points.clear();
    WalkLine(from, to, [&](Point p) { points.push_back(p); });
    for (const RunPatternMatch& m : MatchAlong(image, points)) {
        const QrFinderRowHit hit = QrFinderRowHit::Make(m.Score, points.at(static_cast<size_t>(m.Start)),
                                                        points.at(static_cast<size_t>(m.End)));
        const PointF c = hit.Centre();
        if (Geometry2D::DistanceF(c.X, c.Y, x, y) < tolerance) return hit;
    }
    return std::nullopt;
}

}  // namespace zelkar::recognition
