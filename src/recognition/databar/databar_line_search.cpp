/*
 * Looks for a DataBar row along a line that was already located, reaching past its ends in case
 * the symbol is longer than the located part. The line is stretched and clipped to the picture,
 * its pixels are sampled along the walk, and a threshold turns the samples into alternating light
 * and dark runs. Windows of those runs are then offered to a decoder, and a match is traced back
 * to picture points and corners. Samples and rows can be kept in the line's memo, so that repeated
 * searches with the same span and threshold reuse them.
 */
#include "recognition/databar/databar_line_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "recognition/core/scan_threshold.hpp"
#include "recognition/linear/line_memo.hpp"
#include "recognition/linear/scan_line.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition::databar {

namespace {

// A stretch in picture coordinates; the two flags are set by Clip and tell which ends were cut.
struct Segment {
    double X0, Y0, X1, Y1;
    bool StartsAtEdge = false, EndsAtEdge = false;
};

// Clips the segment to [0, w - 1] x [0, h - 1] (Liang-Barsky); an end that
// had to move lies on the picture's edge. False when nothing is left.
bool Clip(Segment& s, int32_t w, int32_t h) {
    const double dx = s.X1 - s.X0, dy = s.Y1 - s.Y0;
    double t0 = 0, t1 = 1;
    // Each border asks for p * t <= q, with t running from 0 at the start to 1 at the end. For
    // width 100 and X from -50 to 150, the left border gives t0 = 50 / 200 = 0.25 and the right
    // one t1 = 149 / 200 = 0.745, so X becomes 0 to 99.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.X0, w - 1 - s.X0, s.Y0, h - 1 - s.Y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this border, so it is either wholly outside or not limited
        // by it; dividing would be by zero.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    s.StartsAtEdge = t0 > 0;
    s.EndsAtEdge = t1 < 1;
    // Both new ends are measured from the old start, so it is copied before X0 and Y0 are
    // overwritten.
    const Segment o = s;
    s.X0 = o.X0 + t0 * dx;
    s.Y0 = o.Y0 + t0 * dy;
    s.X1 = o.X0 + t1 * dx;
    s.Y1 = o.Y0 + t1 * dy;
    return true;
}

// Rounds to the nearest pixel; the clamp keeps the point inside even if the clipped coordinate is
// slightly off, which matters because Sample reads the pixel buffer directly.
Point Rounded(double x, double y, int32_t w, int32_t h) {
    return {std::clamp(static_cast<int32_t>(std::floor(x + 0.5)), 0, w - 1),
            std::clamp(static_cast<int32_t>(std::floor(y + 0.5)), 0, h - 1)};
}

// Light beyond the picture's edge: five times the widest of the runs next to it.
int32_t OutsideLight(const std::vector<int32_t>& runs, bool front) {
    int32_t widest = 1;
    // The outermost run itself is skipped and up to four runs next to it count: 2, 3, 1, 4, 1 from
    // the front gives 5 * 4 = 20. A lone run gives 5.
    const size_t n = std::min<size_t>(runs.size(), 5);
    for (size_t k = 1; k < n; ++k) widest = std::max(widest, front ? runs[k] : runs[runs.size() - 1 - k]);
    return WrappingMul(5, widest);
}

}  // namespace

// Lengthens the located line at both ends by the widest room maxModules could take, then clips it
// to the picture. There is no span for an empty picture, a line shorter than one pixel, or a line
// that misses the picture.
std::optional<SampleSpan> DataBarLineSearch::SpanAcross(const LocatedScanLine& line, int32_t maxModules) {
    const GrayImage& image = line.Image();
    if (image.Width <= 0 || image.Height <= 0) return std::nullopt;
    Point p = line.GetStart(), q = line.GetEnd();
    // LocatedLevel and SharedSample make the same swap, so all three agree on which end comes
    // first.
    if (line.Reversed) std::swap(p, q);
    const double dx = static_cast<double>(q.X) - p.X, dy = static_cast<double>(q.Y) - p.Y;
    const double length = std::hypot(dx, dy);
    if (!(length >= 1)) return std::nullopt;
    // The located runs' narrowest inner run: a module is at most twice as wide.
    int32_t narrowest = std::numeric_limits<int32_t>::max();
    if (const auto& runs = line.CachedRuns(); runs && runs->size() >= 3) {
        // The first and last runs are left out, as they are the outer ones and not bounded on both
        // sides.
        for (size_t i = 1; i + 1 < runs->size(); ++i) narrowest = std::min(narrowest, (*runs)[i]);
    } else {
        // Without runs the line's own length stands in, capped so that it fits an int32_t.
        narrowest = static_cast<int32_t>(std::min(length, 1e6));
    }
    // With a narrowest run of 3 pixels and 100 modules, each end moves out by 2 * 3 * 100 = 600
    // pixels before clipping.
    const double e = 2.0 * std::max(1, narrowest) * maxModules, ux = dx / length, uy = dy / length;
    Segment s{p.X - e * ux, p.Y - e * uy, q.X + e * ux, q.Y + e * uy};
    if (!Clip(s, image.Width, image.Height)) return std::nullopt;

    SampleSpan span;
    span.StartsAtEdge = s.StartsAtEdge;
    span.EndsAtEdge = s.EndsAtEdge;
    const Point a = Rounded(s.X0, s.Y0, image.Width, image.Height), b = Rounded(s.X1, s.Y1, image.Width, image.Height);
    span.From = a;
    span.To = b;
    // A walk takes one sample per step along its major axis.
    const bool alongX = std::abs(int64_t{b.X} - a.X) >= std::abs(int64_t{b.Y} - a.Y);
    // A point's distance from the span's start along the major axis is therefore its sample
    // number, which turns the located ends into sample indexes.
    auto index = [&](Point at) { return alongX ? std::abs(int64_t{at.X} - a.X) : std::abs(int64_t{at.Y} - a.Y); };
    span.LocatedFirst = std::min(index(p), index(q));
    span.LocatedLast = std::max(index(p), index(q));
    return span;
}

int32_t DataBarLineSearch::LocatedLevel(const LocatedScanLine& line) {
    Point p = line.GetStart(), q = line.GetEnd();
    if (line.Reversed) std::swap(p, q);
    // Otsu's level of the located part alone (a row or column of the whole
    // picture would weigh the symbol's surroundings in).
    std::vector<uint8_t> located;
    line.Image().LineValues(p, q, located);
    return OtsuThresholdOfValues(located);
}

SampledLine DataBarLineSearch::Sample(const LocatedScanLine& line, const SampleSpan& span) {
    return Sample(line, span, LocatedLevel(line));
}

// Takes the located part's level from the caller, so that SharedSample can compute it once for
// several spans of the same line.
SampledLine DataBarLineSearch::Sample(const LocatedScanLine& line, const SampleSpan& span, int32_t locatedLevel) {
    const GrayImage& image = line.Image();
    SampledLine sampled;
    sampled.StartsAtEdge = span.StartsAtEdge;
    sampled.EndsAtEdge = span.EndsAtEdge;
    sampled.From = span.From;
    sampled.To = span.To;
    sampled.LocatedFirst = span.LocatedFirst;
    sampled.LocatedLast = span.LocatedLast;
    LineWalker walker;
    walker.Start(span.From, span.To);
    // Sized for the walk's announced count, then cut below to the samples really written.
    sampled.Values.resize(static_cast<size_t>(walker.Count()));
    size_t n = 0;
    // Both ends lie inside the picture, and so does every step between them.
    if (image.Pixels.size() >= static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) {
        // Direct indexing is used only when the buffer holds the full width times height;
        // otherwise GetPixel is asked for each point.
        const uint8_t* pixels = image.Pixels.data();
        const auto stride = static_cast<size_t>(image.Width);
        walker.Walk([&](Point at) {
            sampled.Values[n++] = pixels[static_cast<size_t>(at.X) + static_cast<size_t>(at.Y) * stride];
        });
    } else {
        walker.Walk([&](Point at) { sampled.Values[n++] = image.GetPixel(at.X, at.Y); });
    }
    sampled.Values.resize(n);
    // The located part's level, then the line's.
    sampled.Thresholds = {locatedLevel};
    const int32_t whole = OtsuThresholdOfValues(sampled.Values);
    // The second level is added only when it differs, so the list never names the same threshold
    // twice.
    if (whole != sampled.Thresholds[0]) sampled.Thresholds.push_back(whole);
    return sampled;
}

std::optional<SampledLine> DataBarLineSearch::SampleAcross(const LocatedScanLine& line, int32_t maxModules) {
    const auto span = SpanAcross(line, maxModules);
    if (!span) return std::nullopt;
    return Sample(line, *span);
}

// Returns the kept sample whose span equals this one in every field, or takes and keeps a new one.
std::shared_ptr<const SampledLine> DataBarLineSearch::SharedSample(LocatedScanLine& line, const SampleSpan& span) {
    auto same = [&](const SampledLine& s) {
        return SampleSpan{s.From, s.To, s.StartsAtEdge, s.EndsAtEdge, s.LocatedFirst, s.LocatedLast} == span;
    };
    for (const auto& kept : line.Memo().DataBarSamples)
        if (same(*kept)) return kept;
    // The located part's level is the line's alone.
    Point p = line.GetStart(), q = line.GetEnd();
    if (line.Reversed) std::swap(p, q);
    auto& level = line.Memo().DataBarLocatedLevel;
    // The kept level is valid only for the ends it was taken between, so a line whose ends have
    // changed gets a new one.
    if (!level || level->From != p || level->To != q) level = LineMemo::DataBarLevel{p, q, LocatedLevel(line)};
    auto sampled = std::make_shared<const SampledLine>(Sample(line, span, level->Level));
    line.Memo().DataBarSamples.push_back(sampled);
    return sampled;
}

// Rows are matched by the identity of the sample object and the threshold, not by comparing
// samples. The reference stays good when the list grows, because the row is held through a pointer
// and does not move with its entry.
const SampledRow& DataBarLineSearch::SharedRow(LocatedScanLine& line, const std::shared_ptr<const SampledLine>& sampled,
                                               int32_t threshold) {
    std::vector<LineMemo::DataBarRow>& rows = line.Memo().DataBarRows;
    for (const auto& kept : rows)
        if (kept.Sampled == sampled && kept.Threshold == threshold) return *kept.Row;
    rows.push_back({sampled, threshold, std::make_shared<const SampledRow>(RowAt(*sampled, threshold))});
    return *rows.back().Row;
}

// A sample below the threshold is dark. With threshold 128 the values 20, 20, 200, 30 give runs 0,
// 2, 1, 1, and RowOfRuns adds a last 0: runs at even indexes are light, those at odd indexes dark.
SampledRow DataBarLineSearch::RowAt(const SampledLine& line, int32_t threshold) {
    std::vector<int32_t> runs;
    const std::vector<uint8_t>& values = line.Values;
    const size_t n = values.size();
    if (n > 0 && values[0] < threshold) runs.push_back(0);  // light first
    for (size_t k = 0; k < n;) {
        const bool dark = values[k] < threshold;
        size_t j = k + 1;
        while (j < n && (values[j] < threshold) == dark) ++j;
        runs.push_back(static_cast<int32_t>(j - k));
        k = j;
    }
    SampledRow row = RowOfRuns(std::move(runs), line.StartsAtEdge, line.EndsAtEdge);
    // The light added in front shifts the samples, so the located part moves by the same amount to
    // stay on the row's scale.
    row.CoverFirst = line.LocatedFirst + row.Lead;
    row.CoverLast = line.LocatedLast + row.Lead;
    return row;
}

// Must stay in step with RowAt and RowOfRuns. For 20, 20, 200, 30 at threshold 128 there are two
// changes, so 1 + 2 + 1 = 4 runs, made 5.
size_t DataBarLineSearch::RowRunCount(const SampledLine& line, int32_t threshold) {
    // RowAt's runs: a light one of none before a dark first sample, one a
    // stretch of samples alike, then one light last for an even count.
    const std::vector<uint8_t>& values = line.Values;
    const size_t n = values.size();
    // RowOfRuns turns an empty list into a single run of 0.
    if (n == 0) return 1;
    size_t changes = 0;
    for (size_t k = 1; k < n; ++k) changes += (values[k] < threshold) != (values[k - 1] < threshold) ? 1 : 0;
    const size_t runs = (values[0] < threshold ? 1 : 0) + changes + 1;
    return runs % 2 == 0 ? runs + 1 : runs;
}

// Gives the row its fixed shape, an odd count with light at both ends. The count is made odd
// before the edges are widened, so that the light beyond the end goes to a light run and not to a
// final bar.
SampledRow DataBarLineSearch::RowOfRuns(std::vector<int32_t> runs, bool startsAtEdge, bool endsAtEdge) {
    SampledRow row;
    if (runs.empty()) runs.push_back(0);
    if (runs.size() % 2 == 0) runs.push_back(0);  // light last
    if (startsAtEdge) {
        row.Lead = OutsideLight(runs, true);
        runs.front() = WrappingAdd(runs.front(), static_cast<int32_t>(row.Lead));
    }
    if (endsAtEdge) runs.back() = WrappingAdd(runs.back(), OutsideLight(runs, false));
    row.Runs = std::move(runs);
    return row;
}

// Tries windows from left to right, for each start the shortest run count first, and returns the
// first one that ScanRuns accepts.
std::optional<RowMatch> DataBarLineSearch::FindRow(const SampledRow& row, const DataBarDecoder& decoder,
                                                   const LinearReaderSettings& settings) {
    const std::vector<int32_t>& runs = row.Runs;
    if (runs.size() < kLeastRowRuns) return std::nullopt;
    // A light run beside a symbol must be at least five times the row's narrowest run: with a
    // narrowest of 2, at least 10 samples.
    const int64_t quiet = int64_t{5} * *std::min_element(runs.begin(), runs.end());
    const std::span<const int32_t> all(runs);
    const bool covers = row.CoverFirst <= row.CoverLast;
    int64_t start = 0;  // the first sample of run i + 1
    // Steps by two so that a window opens on a light run, and stops when fewer than 47 runs are
    // left. The sum takes in runs[i + 1] before i moves on.
    for (size_t i = 0; i + 46 < runs.size(); start += runs[i + 1], i += 2) {
        start += runs[i];
        // When a located part is given, the symbol must overlap it. Starts only grow, so nothing
        // further on can match.
        if (covers && start > row.CoverLast) break;
        if (runs[i] < quiet || !decoder.OpensRow(all.subspan(i))) continue;
        int64_t end = start;  // the first sample of run j
        size_t k = i + 1;
        // Both k and end carry over from one count to the next, and the break below ends the
        // search for this start, so the counts must come in ascending order.
        for (const int32_t count : decoder.RunCounts()) {
            const size_t j = i + static_cast<size_t>(count) - 1;
            if (j >= runs.size()) break;
            for (; k < j; ++k) end += runs[k];
            // This goes on rather than stops, since a longer window may end on a wide enough light
            // run or reach the located part.
            if (runs[j] < quiet || (covers && end <= row.CoverFirst)) continue;
            if (auto result =
                    DataBarScanDriver::ScanRuns(all.subspan(i, static_cast<size_t>(count)), decoder, settings))
                return RowMatch{std::move(result), i, static_cast<size_t>(count)};
        }
    }
    return std::nullopt;
}

// Finds the picture points of the symbol's first and last dark samples, leaving out the light run
// at each side of the match.
std::pair<Point, Point> DataBarLineSearch::SymbolEnds(const SampledLine& line, const SampledRow& row,
                                                      const RowMatch& match) {
    // Starting at -Lead takes the added light off again: with Lead 20 and a first run of 25, the
    // first bar begins at sample 5.
    int64_t first = -row.Lead;
    for (size_t k = 0; k <= match.FirstRun && k < row.Runs.size(); ++k) first += row.Runs[k];
    int64_t last = first - 1;
    for (size_t k = match.FirstRun + 1; k + 1 < match.FirstRun + match.RunCount && k < row.Runs.size(); ++k)
        last += row.Runs[k];
    if (line.Values.empty()) return {};
    const auto end = static_cast<int64_t>(line.Values.size()) - 1;
    // Clamped so that both indexes name a sample that exists.
    first = std::clamp<int64_t>(first, 0, end);
    last = std::clamp<int64_t>(last, 0, end);
    // The two samples' positions, walked again.
    Point ends[2];
    LineWalker walker;
    // The sample keeps values but no positions, so the walk has to be repeated between the same
    // two ends for the step numbers to agree.
    walker.Start(line.From, line.To);
    for (int64_t k = 0; k <= std::max(first, last) && walker.MoveNext(); ++k) {
        if (k == first) ends[0] = walker.Current();
        if (k == last) ends[1] = walker.Current();
    }
    return {ends[0], ends[1]};
}

// Slides each corner of the located region along the line to the nearer end of the symbol, leaving
// its offset across the line as it was. The corners keep their order, and a line shorter than one
// pixel has no usable direction, so its region comes back unchanged.
std::array<Point, 4> DataBarLineSearch::CornersOf(const LocatedScanLine& line, Point first, Point last) {
    const std::array<Point, 4> region = {line.TopLeft, line.TopRight, line.BottomRight, line.BottomLeft};
    const Point p = line.GetStart(), q = line.GetEnd();
    const double dx = static_cast<double>(q.X) - p.X, dy = static_cast<double>(q.Y) - p.Y;
    const double length = std::hypot(dx, dy);
    if (!(length >= 1)) return region;
    const double ux = dx / length, uy = dy / length;
    auto along = [&](Point c) { return (static_cast<double>(c.X) - p.X) * ux + (static_cast<double>(c.Y) - p.Y) * uy; };
    // Taking the smaller and larger projection makes the result independent of the order of the
    // two points, so Reversed needs no care here.
    const double a = std::min(along(first), along(last)), b = std::max(along(first), along(last));
    double mid = 0;
    for (const Point& c : region) mid += along(c) / 4;
    std::array<Point, 4> out;
    for (size_t k = 0; k < 4; ++k) {
        // Corners before the mean projection go to a, the others to b. With a = 10, b = 90 and
        // mean 50, a corner at 20 moves back by 10 and one at 80 moves on by 10.
        const double s = along(region[k]), target = s < mid ? a : b;
        out[k] = {SaturatingCast<int32_t>(std::floor(region[k].X + (target - s) * ux + 0.5)),
                  SaturatingCast<int32_t>(std::floor(region[k].Y + (target - s) * uy + 0.5))};
    }
    return out;
}

}  // namespace zelkar::recognition::databar
