/*
 * Turns a candidate region into a grid of dark and light Data Matrix modules. Locate frames the
 * region's box so that the solid sides become left and bottom, takes a threshold from the pixels
 * of the box, and samples either from fitted sides or, through Sample, from the box itself. Sample
 * counts modules along the top and right sides; when the counts differ or are odd, later attempts
 * recount along shifted lines and settle on the most frequent values. Attempts that share a memo
 * must work on one image and one box.
 */
#include "recognition/datamatrix/datamatrix_grid_locator.hpp"

#include <algorithm>
#include <cstdlib>

#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"
#include "recognition/datamatrix/datamatrix_side_fit.hpp"

namespace zelkar::recognition {

Quadrilateral DataMatrixGridLocator::CornersOf(const DataMatrixCandidate& c, float& angle) {
    return FrameOf({c.Left, c.Top}, {c.Right, c.Top}, {c.Left, c.Bottom}, {c.Right, c.Bottom}, c.Orientation, angle);
}

// P1 to P4 are top left, top right, bottom left and bottom right of the upright symbol, so the
// corner where the solid sides meet becomes P3. For kTopLeft that is lt, and the frame's top side,
// P1 to P2, runs down the right side of the box. P1 and P4 stay diagonal in each case, which
// Threshold relies on.
Quadrilateral DataMatrixGridLocator::FrameOf(const Point& lt, const Point& rt, const Point& lb, const Point& rb,
                                             uint32_t orientation, float& angle) {
    switch (orientation) {
        case DataMatrixCandidate::kTopLeft: angle = 90; return {rt, rb, lt, lb};
        case DataMatrixCandidate::kTopRight: angle = 180; return {rb, lb, rt, lt};
        case DataMatrixCandidate::kBottomRight: angle = 270; return {lb, lt, rb, rt};
        default: angle = 0; return {lt, rt, lb, rb};
    }
}

namespace {

// The cached value is returned without looking at image or quad again, so a memo carried over to
// another box would give it a foreign threshold.
int32_t MemoThreshold(const GrayImage& image, const Quadrilateral& quad, DataMatrixGridLocator::AttemptMemo* memo) {
    if (!memo) return DataMatrixGridLocator::Threshold(image, quad);
    if (!memo->Threshold) memo->Threshold = DataMatrixGridLocator::Threshold(image, quad);
    return *memo->Threshold;
}

DataMatrixGridLocator::SizePair MemoCounts(const GrayImage& image, const Quadrilateral& quad, int32_t t,
                                           DataMatrixGridLocator::AttemptMemo* memo) {
    if (!memo) return DataMatrixGridLocator::CountTrackModules(image, quad, t);
    if (!memo->Counts) memo->Counts = DataMatrixGridLocator::CountTrackModules(image, quad, t);
    return *memo->Counts;
}

}  // namespace

DataMatrixGridLocator::Located DataMatrixGridLocator::Locate(const GrayImage& image, const DataMatrixCandidate& candidate,
                                                             int32_t attempt, AttemptMemo* memo) {
    Located result;
    const Quadrilateral quad = CornersOf(candidate, result.Angle);
    // The second attempt (the first for a region traced as in perspective)
    // samples from the symbol's fitted sides when they leave its box; the
    // others refine the box.
    if (attempt == (candidate.Perspective ? 0 : 1)) {
        const int32_t t = MemoThreshold(image, quad, memo);
        // A failed fit or count falls through to the box corners below. The angle is that of the
        // box in both cases.
        if (const auto fitted = DataMatrixSideFit::FitCorners(image, candidate, t)) {
            if (const auto size = DataMatrixSideFit::CountModules(image, *fitted, t)) {
                result.Grid = DataMatrixGridSampler::SampleQuadrilateral(image, *fitted, size->first, size->second, t,
                                                                         candidate.DominantShare);
                result.Corners = fitted->ToPointArray();
                return result;
            }
        }
    }
    result.Grid = Sample(image, quad, attempt, result.Angle, candidate.DominantShare, memo);
    result.Corners = quad.ToPointArray();
    return result;
}

// Gives the primary counts alone, whatever the attempt number. With a memo, a later Locate takes
// threshold and counts from it instead of scanning the image again.
DataMatrixGridLocator::SizePair DataMatrixGridLocator::EstimateSize(const GrayImage& image,
                                                                    const DataMatrixCandidate& candidate, int32_t,
                                                                    AttemptMemo* memo) {
    float angle = 0;
    const Quadrilateral quad = CornersOf(candidate, angle);
    return MemoCounts(image, quad, MemoThreshold(image, quad, memo), memo);
}

int32_t DataMatrixGridLocator::Threshold(const GrayImage& image, const Quadrilateral& quad) {
    // The axis-aligned rectangle spanned by P0 and P3 (a line when they share
    // a coordinate).
    const Point a = quad.P1, b = quad.P4;
    // Minimum and absolute differences give a proper rectangle whichever way the diagonal runs: at
    // 180 degrees P1 is the bottom right corner. Subtracting in 64 bits avoids overflow.
    const int32_t x = std::min(a.X, b.X), y = std::min(a.Y, b.Y);
    return image.OtsuThresholdInRectangle(x, y, static_cast<int32_t>(std::llabs(int64_t{a.X} - b.X)),
                                          static_cast<int32_t>(std::llabs(int64_t{a.Y} - b.Y)));
}

DataMatrixGridLocator::SizePair DataMatrixGridLocator::CountTrackModules(const GrayImage& image,
                                                                         const Quadrilateral& quad, int32_t t) {
    const Point p0 = quad.P1, p1 = quad.P2, p2 = quad.P3, p3 = quad.P4;
    SizePair size;
    // The top and right sides carry the alternating modules, so there each run of one colour
    // stands for one module.
    size.Columns = CountModules(image.RunLengthsAlongLine(p0, p1, t));
    size.Rows = CountModules(image.RunLengthsAlongLine(p3, p1, t));
    if (size.Columns < 5) size.Columns = CountModules(image.RunLengthsAlongLine(p3, p2, t));
    if (size.Rows < 5) size.Rows = CountModules(image.RunLengthsAlongLine(p2, p0, t));
    return size;
}

std::optional<BitGrid> DataMatrixGridLocator::Sample(const GrayImage& image, const Quadrilateral& quad, int32_t attempt,
                                                     float angle, float share, AttemptMemo* memo) {
    const int32_t t = MemoThreshold(image, quad, memo);
    SizePair size = MemoCounts(image, quad, t, memo);
    // Equal even counts are taken at once. At attempt 0 the loop below does not run and
    // ReconcileCounts gets empty lists, so unequal counts, as of a rectangular symbol, are sampled
    // unchanged.
    if (size.Columns != size.Rows || size.Columns % 2 != 0) {
        int32_t s1 = 1, s2 = 1;
        ShiftSigns(angle, s1, s2);
        const Point p0 = quad.P1, p1 = quad.P2, p3 = quad.P4;
        std::vector<int32_t> columnCounts, rowCounts;
        // A shifted track's count: its runs after dropping a light first run and one-pixel runs.
        auto countAlong = [&](Point from, Point to) {
            auto runs = image.RunLengthsAlongLine(from, to, t);
            if (!runs.empty() && image.GetPixel(from.X, from.Y) >= t) runs.erase(runs.begin());
            CleanRuns(runs);
            return static_cast<int32_t>(runs.size());
        };
        for (int32_t i = 1; i <= attempt; ++i) {
            const int32_t dy = s2 * i;
            const int32_t dx = s1 * i;
            SizePair shifted;
            if (memo && static_cast<int32_t>(memo->Shifted.size()) >= i) {
                shifted = memo->Shifted[static_cast<size_t>(i - 1)];
            } else {
                shifted.Columns = countAlong({p0.X, p0.Y + dy}, {p1.X, p1.Y + dy});
                shifted.Rows = countAlong({p3.X - dx, p3.Y}, {p1.X - dx, p1.Y});
                // Entry i - 1 belongs to shift i, so a pair is appended only when it is next in
                // order. Attempt 3 then reuses the shifts 1 and 2 counted by attempt 2.
                if (memo && static_cast<int32_t>(memo->Shifted.size()) == i - 1) memo->Shifted.push_back(shifted);
            }
            const int32_t columns = shifted.Columns, rows = shifted.Rows;
            if (columns > 0 && rows > 0) {
                columnCounts.push_back(columns);
                rowCounts.push_back(rows);
            }
        }
        ReconcileCounts(columnCounts, rowCounts, size);
    }
    if (size.Columns < 2 || size.Rows < 2) return std::nullopt;
    if (memo) {
        for (const SizePair& seen : memo->Sampled)
            if (seen.Columns == size.Columns && seen.Rows == size.Rows) return std::nullopt;
        memo->Sampled.push_back(size);
        if (memo->Reads && !DataMatrixGridSampler::MayGiveShape(image, quad, size.Columns, size.Rows, memo->Reads))
            return std::nullopt;
    }
    return DataMatrixGridSampler::SampleQuadrilateral(image, quad, size.Columns, size.Rows, t, share);
}

// Counts each run as one module, except a first or last run shorter than half or longer than twice
// the mean. Runs 1, 4, 4, 4, 9 have mean 4.4, so 1 (below 2.2) and 9 (above 8.8) drop out and 3 is
// returned.
int32_t DataMatrixGridLocator::CountModules(const std::vector<int32_t>& runs) {
    if (runs.empty()) return 0;
    const int32_t n = static_cast<int32_t>(runs.size());
    int64_t sum = 0;
    for (int32_t r : runs) sum += r;
    const float mean = static_cast<float>(sum) / static_cast<float>(n);
    auto odd = [mean](int32_t run) { return run < mean / 2 || run > 2 * mean; };
    int32_t count = n;
    if (odd(runs.front())) --count;
    if (odd(runs.back())) --count;
    return count;
}

void DataMatrixGridLocator::CleanRuns(std::vector<int32_t>& runs) {
    if (runs.size() < 2) return;
    int64_t sum = 0;
    for (int32_t r : runs) sum += r;
    // With a mean below 3 pixels, one-pixel runs may be real modules, so nothing is removed.
    if (static_cast<double>(sum) / static_cast<double>(runs.size()) < 3.0) return;
    while (!runs.empty() && (runs.front() == 1 || runs.back() == 1)) {
        if (runs.front() == 1) runs.erase(runs.begin());
        if (!runs.empty() && runs.back() == 1) runs.pop_back();
    }
    if (runs.size() <= 2) return;
    for (size_t i = 1; i + 1 < runs.size();) {
        if (runs[i] == 1) {
            // The runs on both sides of a one-pixel run have the same colour and are joined, so
            // colours still alternate: {5, 1, 4, 6, 5} becomes {9, 6, 5}. The index stays, because
            // the entry now at i has not been tested.
            runs[i - 1] += runs[i + 1];
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(i + 2));
        } else {
            ++i;
        }
    }
}

// Several values are returned when they tie: {12, 14, 12} gives {12}, but {12, 14} gives both. An
// empty input gives an empty result.
std::vector<int32_t> DataMatrixGridLocator::ModeValues(const std::vector<int32_t>& values) {
    std::vector<std::pair<int32_t, int32_t>> counts;  // value, count in order of first occurrence
    for (int32_t v : values) {
        auto it = std::find_if(counts.begin(), counts.end(), [v](const auto& c) { return c.first == v; });
        if (it == counts.end()) {
            counts.emplace_back(v, 1);
        } else {
            ++it->second;
        }
    }
    int32_t best = 0;
    for (const auto& c : counts) best = std::max(best, c.second);
    std::vector<int32_t> modes;
    for (const auto& c : counts)
        if (c.second == best) modes.push_back(c.first);
    return modes;
}

// One clear winner on each side replaces the size, even if the two differ. On a tie only a value
// found on both sides is taken, as a square: columns {12, 14} with rows {14} give 14 by 14.
// Without a common value the size stays as it was.
void DataMatrixGridLocator::ReconcileCounts(const std::vector<int32_t>& columns, const std::vector<int32_t>& rows,
                                            SizePair& size) {
    const auto a = ModeValues(columns);
    const auto b = ModeValues(rows);
    if (a.size() <= 1 && b.size() <= 1) {
        if (a.size() == 1 && b.size() == 1) {
            size.Columns = a[0];
            size.Rows = b[0];
        }
        return;
    }
    for (int32_t x : a)
        for (int32_t y : b)
            if (x == y) size.Columns = size.Rows = x;
}

void DataMatrixGridLocator::ShiftSigns(float angle, int32_t& s1, int32_t& s2) {
    if (angle == 90) {
        s1 = -1, s2 = 1;
    } else if (angle == 180) {
        s1 = -1, s2 = -1;
    } else if (angle == 270) {
        s1 = 1, s2 = -1;
    } else {
        s1 = 1, s2 = 1;
    }
}

}  // namespace zelkar::recognition
