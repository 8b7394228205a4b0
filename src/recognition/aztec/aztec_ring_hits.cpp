// Bull's eyes that the upright checks turn down (symbols turned off the
// picture's axes): ring hits are clustered, cross-checked along the column
// through the centre run, re-centred and sampled through their rings.
#include <algorithm>
#include <climits>
#include <cmath>

#include "recognition/aztec/aztec_grid_sampler.hpp"
#include "recognition/aztec/aztec_reader.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Runs either side of the centre run that the ring tests read (half of the
// widest window, eleven runs).
constexpr int32_t kSideRuns = 5;

// The runs of the segment through p (vertical or horizontal, half-length
// reach) at the mid-level of its pixels: the run holding p and up to
// kSideRuns runs either side of it (fewer only where the segment ends).
struct CentredRuns {
    std::vector<int32_t> runs;
    std::vector<int32_t> starts;  // offsets from the segment start
    int32_t at = -1;              // the run holding p
    int32_t origin = 0;           // coordinate of the segment start
};

// Into r, its lists reused; `values` holds the segment's pixels.
void RunsThrough(Point p, bool vertical, int32_t reach, const AztecScanImage& image, std::vector<uint8_t>& values,
                 CentredRuns& r) {
    r.runs.clear();
    r.starts.clear();
    r.at = -1;
    const int32_t centre = vertical ? p.Y : p.X;
    const int64_t lo = int64_t{centre} - reach, hi = int64_t{centre} + reach;
    if (hi < lo || hi - lo >= INT32_MAX) return;
    r.origin = static_cast<int32_t>(lo);
    const auto n = static_cast<size_t>(hi - lo + 1);
    values.resize(n);
    // Inside the image the pixels are read straight from the rows, a step
    // apart (1 along a row, the width down a column); 255 outside. The
    // extremes come with them.
    const GrayImage& gray = image.Gray();
    const int64_t length = vertical ? image.Height() : image.Width(), across = vertical ? p.X : p.Y;
    const int64_t acrossLength = vertical ? image.Width() : image.Height();
    const bool whole = gray.Pixels.size() >= static_cast<size_t>(image.Width()) * static_cast<size_t>(std::max(image.Height(), 0));
    uint8_t dark = 255, light = 0;
    if (whole && across >= 0 && across < acrossLength && lo >= 0 && hi < length) {
        const size_t step = vertical ? static_cast<size_t>(image.Width()) : 1;
        const uint8_t* at = gray.Pixels.data() +
                            (vertical ? static_cast<size_t>(lo) * step + static_cast<size_t>(p.X)
                                      : static_cast<size_t>(p.Y) * static_cast<size_t>(image.Width()) + static_cast<size_t>(lo));
        for (size_t i = 0; i < n; ++i, at += step) {
            const uint8_t v = *at;
            values[i] = v;
            dark = std::min(dark, v), light = std::max(light, v);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            const auto t = static_cast<int32_t>(lo + static_cast<int64_t>(i));
            const auto v = static_cast<uint8_t>(vertical ? image.Pixel(p.X, t) : image.Pixel(t, p.Y));
            values[i] = v;
            dark = std::min(dark, v), light = std::max(light, v);
        }
    }
    if (light - dark < 16) return;  // no contrast
    const int32_t threshold = (dark + light + 1) / 2;
    const auto isDark = [&](size_t i) { return values[i] < threshold; };
    // The centre run, then the runs before it back to front and after it.
    const auto middle = static_cast<size_t>(int64_t{centre} - lo);
    size_t begin = middle, end = middle + 1;
    while (begin > 0 && isDark(begin - 1) == isDark(middle)) --begin;
    while (end < n && isDark(end) == isDark(middle)) ++end;
    int32_t before = 0;
    for (size_t b = begin; before < kSideRuns && b > 0; ++before) {
        const size_t last = b;
        const bool d = isDark(b - 1);
        while (b > 0 && isDark(b - 1) == d) --b;
        r.runs.push_back(static_cast<int32_t>(last - b));
        r.starts.push_back(static_cast<int32_t>(b));
    }
    std::reverse(r.runs.begin(), r.runs.end());
    std::reverse(r.starts.begin(), r.starts.end());
    r.at = before;
    r.runs.push_back(static_cast<int32_t>(end - begin));
    r.starts.push_back(static_cast<int32_t>(begin));
    for (int32_t after = 0; after < kSideRuns && end < n; ++after) {
        const size_t first = end;
        const bool d = isDark(end);
        while (end < n && isDark(end) == d) ++end;
        r.runs.push_back(static_cast<int32_t>(end - first));
        r.starts.push_back(static_cast<int32_t>(first));
    }
}

// The ring pattern of count runs centred on the run holding p: the rings'
// tolerance test, or an even spacing of dark-light pairs (print that spreads
// or thins the dark rings keeps their spacing).
bool RingsThrough(const CentredRuns& r, int32_t count) {
    const int32_t first = r.at - count / 2;
    if (r.at < 0 || first < 0 || first + count > static_cast<int32_t>(r.runs.size())) return false;
    if (AztecReader::RunsLookLikeRings(r.runs, first, count)) return true;
    double mean = 0;
    for (int32_t i = first; i + 1 < first + count; ++i) mean += r.runs[static_cast<size_t>(i)] + r.runs[static_cast<size_t>(i + 1)];
    mean /= count - 1;
    for (int32_t i = first; i + 1 < first + count; ++i)
        if (std::abs(r.runs[static_cast<size_t>(i)] + r.runs[static_cast<size_t>(i + 1)] - mean) > 0.35 * mean) return false;
    return true;
}

float Middle(const CentredRuns& r) {
    return static_cast<float>(r.origin + r.starts[static_cast<size_t>(r.at)]) +
           0.5f * static_cast<float>(r.runs[static_cast<size_t>(r.at)] - 1);
}

// Within the bounding box of an Aztec result already read.
bool Inside(PointF p, const ResultLog& results) {
    for (const auto& r : results) {
        if (!r || r->ReadType != AztecReader::kReadType || r->Points().size() != 4) continue;
        const auto& q = r->Points();
        const float x0 = static_cast<float>(std::min({q[0].X, q[1].X, q[2].X, q[3].X}));
        const float x1 = static_cast<float>(std::max({q[0].X, q[1].X, q[2].X, q[3].X}));
        const float y0 = static_cast<float>(std::min({q[0].Y, q[1].Y, q[2].Y, q[3].Y}));
        const float y1 = static_cast<float>(std::max({q[0].Y, q[1].Y, q[2].Y, q[3].Y}));
        if (p.X >= x0 && p.X <= x1 && p.Y >= y0 && p.Y <= y1) return true;
    }
    return false;
}

}  // namespace

void AztecReader::ReadRingHits(const std::vector<AztecRingHit>& hits, const std::vector<AztecBullsEyeCandidate>& read,
                               AztecScanImage& image, ResultLog& results) {
    constexpr size_t kMaxSamplings = 128;
    std::vector<PointF> tried;
    // The segments' lists, reused from hit to hit.
    std::vector<uint8_t> values;
    CentredRuns column, row;
    for (const AztecRingHit& h : hits) {
        const bool known = std::any_of(read.begin(), read.end(), [&](const AztecBullsEyeCandidate& c) {
            const float reach = 3.0f * std::max(h.Module, c.ModuleEstimate);
            return std::abs(h.Centre.X - static_cast<float>(c.CentreX)) <= reach &&
                   std::abs(h.Centre.Y - static_cast<float>(c.CentreY)) <= reach;
        });
        if (known || Inside(h.Centre, results)) continue;
        const int32_t reach = static_cast<int32_t>(h.Module * 13.0f) + 2;
        const Point p{ToInt32Saturating(static_cast<double>(h.Centre.X) + 0.5),
                      ToInt32Saturating(static_cast<double>(h.Centre.Y) + 0.5)};
        // The column through the centre run shows the rings too; the row
        // through the column's centre run then gives the centre.
        RunsThrough(p, true, reach, image, values, column);
        if (!RingsThrough(column, 7)) continue;
        const Point q{p.X, ToInt32Saturating(static_cast<double>(Middle(column)) + 0.5)};
        RunsThrough(q, false, reach, image, values, row);
        if (!RingsThrough(row, 7)) continue;
        const PointF centre{Middle(row), static_cast<float>(q.Y)};
        const float near = std::max(1.0f, 0.3f * h.Module);
        if (std::any_of(tried.begin(), tried.end(), [&](PointF t) {
                return std::abs(t.X - centre.X) <= near && std::abs(t.Y - centre.Y) <= near;
            }))
            continue;
        if (tried.size() == kMaxSamplings) break;
        tried.push_back(centre);
        // Full range first when the rings reach that far.
        const bool fullRings = RingsThrough(column, 11) && RingsThrough(row, 11);
        for (const bool full : {true, false}) {
            if (full && !fullRings) continue;
            auto sampled = AztecGridSampler::Sample(centre, h.Module, full, image);
            if (!sampled) continue;
            auto grid = AztecSymbolGrid::TryCreate(std::move(sampled->Window), full, sampled->Corners);
            if (!grid) continue;
            if (auto result = DecodeGrid(*grid, sampled->FrameAngle)) {
                results.push_back(std::move(result));
                break;
            }
        }
    }
}

}  // namespace zelkar::recognition
