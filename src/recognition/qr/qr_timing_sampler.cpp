// Timing-guided sampling: module boundaries along the timing row and column
// of the warped symbol, else from the edge profiles of the whole symbol.
#include <algorithm>
#include <cstdlib>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_grid_sampler.hpp"
#include "recognition/qr/qr_sampling_memo.hpp"
#include "recognition/qr/qr_tables.hpp"

namespace zelkar::recognition {

namespace {

// The band cut at the rectangle, turned a quarter for a column band so that
// its columns follow the symbol's pixel rows.
GrayImage Band(const GrayImage& bin, const Rectangle& r, bool column) {
    const GrayImage band = ImageOps::Crop(bin, r);
    return column ? ImageOps::Rotate90(band) : band;
}

std::vector<ModuleSpan> TimingSpans(const GrayImage& band, const std::vector<int32_t>& profile, int32_t scale,
                                    int32_t limit) {
    return QrGridSampler::CapRunLengths(QrGridSampler::NormaliseRuns(QrGridSampler::TimingRuns(band, limit), profile, scale),
                                        scale + 1);
}

GrayImage SampleTimed(const QuadrilateralF& quad, const GrayImage& image, int32_t columns, int32_t rows, int32_t scale,
                      bool bilinear, bool micro) {
    const int32_t h = scale / 2;
    const GrayImage warped = QrGridSampler::WarpRegion(quad, image, columns, rows, scale, bilinear);
    const GrayImage bin = Binarizer::BinarizeAdaptive(warped, 8 * scale, 0.05f);
    GrayImage rowBand, columnBand;
    if (micro) {
        // Micro QR has its timing patterns on the outer edge, in row and column 0, so the band
        // starts at pixel 0 and is one and a half modules deep.
        rowBand = QrGridSampler::RefineTimingBand(Band(bin, {0, 0, bin.Width, scale + h}, false), scale, h + 1,
                                                  scale + 1, h + 1);
        columnBand = QrGridSampler::RefineTimingBand(Band(bin, {0, 0, scale + h, bin.Height}, true), scale, h + 1,
                                                     scale + 1, h + 1);
    } else {
        // Timing row 6 sits in the middle of this band. At scale 10 the band covers pixel rows
        // 55-74, row 6 is 60-69, and the search starts at band row 9, which is pixel row 64.
        rowBand = QrGridSampler::RefineTimingBand(Band(bin, {0, 5 * scale + h, bin.Width, 2 * scale}, false), scale,
                                                  scale - 1, scale + h, h + 1);
        columnBand = QrGridSampler::RefineTimingBand(Band(bin, {5 * scale + h, 0, 2 * scale, bin.Height}, true), scale,
                                                     scale - 1, scale + h, h + 1);
    }
    const int32_t limit = micro ? h : h + 1;
    const std::vector<int32_t> rowProfile = ImageOps::RowDifferenceProfile(bin);
    const std::vector<int32_t> columnProfile = ImageOps::ColumnDifferenceProfile(bin);
    // The names cross over here: the timing row is read from left to right and so gives the column
    // spans, while the turned timing column gives the row spans.
    std::vector<ModuleSpan> columnSpans = TimingSpans(rowBand, columnProfile, scale, limit);
    std::vector<ModuleSpan> rowSpans = TimingSpans(columnBand, rowProfile, scale, limit);
    if (!QrGridSampler::RunsMatchGrid(rowSpans, columnSpans, rows, columns, scale)) {
        std::vector<ModuleSpan> profileRows =
            QrGridSampler::RunsFromBoundaries(QrGridSampler::FindModuleBoundaries(rowProfile, scale, h), scale + 1);
        std::vector<ModuleSpan> profileColumns =
            QrGridSampler::RunsFromBoundaries(QrGridSampler::FindModuleBoundaries(columnProfile, scale, h), scale + 1);
        // A QR Code symbol takes the profile spans whether or not they match; a Micro QR symbol
        // keeps its timing spans unless the profile spans match the grid.
        if (!micro || QrGridSampler::RunsMatchGrid(profileRows, profileColumns, rows, columns, scale)) {
            rowSpans = std::move(profileRows);
            columnSpans = std::move(profileColumns);
        }
        // Up to version 3 (17 + 4 x 3 = 29 modules a side) a grid that still does not match is
        // read by VoteModules, which takes no spans; larger symbols go on with the spans they
        // have.
        if (!micro && !QrGridSampler::RunsMatchGrid(rowSpans, columnSpans, rows, columns, scale) &&
            columns <= QrTables::SymbolSize(3))
            return QrGridSampler::VoteModules(bin, columns, rows, scale, scale / 3);
    }
    return QrGridSampler::SampleByRuns(bin, rowSpans, columnSpans, columns, rows, scale);
}

}  // namespace

GrayImage QrGridSampler::SampleQrData(const QuadrilateralF& quad, const GrayImage& image, int32_t columns,
                                      int32_t rows, int32_t scale, bool bilinear) {
    return QrSamplingMemo::Get({QrSampling::Timed, quad, &image, columns, rows, scale, bilinear},
                               [&] { return SampleTimed(quad, image, columns, rows, scale, bilinear, false); });
}

GrayImage QrGridSampler::SampleMicroQrData(const QuadrilateralF& quad, const GrayImage& image, int32_t columns,
                                           int32_t rows, int32_t scale, bool bilinear) {
    return QrSamplingMemo::Get({QrSampling::MicroTimed, quad, &image, columns, rows, scale, bilinear},
                               [&] { return SampleTimed(quad, image, columns, rows, scale, bilinear, true); });
}

// Finds the strongest row change above and below first and keeps the rows between them. With scale
// 10, changes at rows 4 and 14 give a height of 10, which lies in 6-15, so rows 5-14 remain. The
// strict comparison lets the row closest to first win a tie. A height out of range falls back to a
// fixed window around first.
GrayImage QrGridSampler::RefineTimingBand(const GrayImage& band, int32_t scale, int32_t first, int32_t largest,
                                          int32_t smallest) {
    const std::vector<int32_t> p = ImageOps::RowDifferenceProfile(band);
    const int32_t n = static_cast<int32_t>(p.size());
    first = std::clamp(first, 0, n - 1);
    int32_t top = first, bottom = first;
    for (int32_t y = first; y >= 0; --y)
        if (p[static_cast<size_t>(y)] > p[static_cast<size_t>(top)]) top = y;
    for (int32_t y = first; y < n; ++y)
        if (p[static_cast<size_t>(y)] > p[static_cast<size_t>(bottom)]) bottom = y;
    const int32_t height = bottom - top;
    const int32_t h = scale / 2;
    Rectangle r = smallest <= height && height <= largest ? Rectangle{0, top + 1, band.Width, height}
                                                          : Rectangle{0, first - h, band.Width, 2 * h + 1};
    return ImageOps::Crop(band, ImageOps::ClipToImage(band, r));
}

// Reduces the band to one row of pixels by a vote in each column, then cuts that row into runs and
// folds short ones into their neighbours.
PixelRunList QrGridSampler::TimingRuns(const GrayImage& band, int32_t limit) {
    std::vector<uint8_t> columns(static_cast<size_t>(std::max(band.Width, 0)), 255);
    if (band.Width > 0 && band.Height > 0 &&
        band.Pixels.size() == static_cast<size_t>(band.Width) * static_cast<size_t>(band.Height)) {
        // The dark pixels of every column, counted a row at a time.
        std::vector<int32_t> dark(columns.size(), 0);
        for (int32_t y = 0; y < band.Height; ++y) {
            const uint8_t* row = band.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(band.Width);
            for (size_t x = 0; x < dark.size(); ++x) dark[x] += row[x] == 0;
        }
        for (size_t x = 0; x < dark.size(); ++x)
            if (dark[x] >= band.Height / 2) columns[x] = 0;
    } else {
        for (int32_t x = 0; x < band.Width; ++x) {
            int32_t dark = 0;
            for (int32_t y = 0; y < band.Height; ++y)
                if (band.GetPixel(x, y) == 0) ++dark;
            if (dark >= band.Height / 2) columns[static_cast<size_t>(x)] = 0;
        }
    }
    PixelRunList runs = ScanRunAnalysis::RunsOfRow(columns);
    if (runs.empty()) return runs;
    runs = ScanRunAnalysis::MergeShortRuns(ScanRunAnalysis::MergeShortRuns(runs, 255, limit), 0, limit);
    // A short run at either end has just one neighbour, which absorbs it and keeps its own colour.
    // At the front Start has to move as well, or the pixels of the removed run would belong to no
    // run.
    if (runs.size() > 1 && runs.front()->Length <= limit) {
        runs[1]->Length += runs[0]->Length;
        runs[1]->Start = runs[0]->Start;
        runs.erase(runs.begin());
    }
    if (runs.size() > 1 && runs.back()->Length <= limit) {
        runs[runs.size() - 2]->Length += runs.back()->Length;
        runs.pop_back();
    }
    return runs;
}

// Breaks runs longer than a module and a half into modules. At scale 10 a run is long from 16
// pixels. The 70 pixels of a finder's seven dark modules over a flat profile get marks at 0, 9,
// 19, 29, 39, 49 and 59, thus seven runs.
PixelRunList QrGridSampler::NormaliseRuns(const PixelRunList& runs, const std::vector<int32_t>& profile,
                                          int32_t scale) {
    const int32_t h = scale / 2;
    const int32_t longRun = scale + h + 1;
    // Chains of adjacent long runs become one.
    PixelRunList chained;
    for (const auto& run : runs) {
        // Colour is not compared: neighbouring long runs of opposite colours are joined too, and
        // the pieces split from the chain later carry the colour of its first run.
        if (!chained.empty() && chained.back()->Length >= longRun && run->Length >= longRun) {
            chained.back()->Length += run->Length;
        } else {
            // A copy, since the chain grows in place and the caller's runs are shared pointers
            // whose targets would change with it.
            chained.push_back(std::make_shared<PixelRun>(*run));
        }
    }
    PixelRunList out;
    for (const auto& run : chained) {
        if (run->Length < longRun) {
            out.push_back(run);
            continue;
        }
        // Split at the module boundaries of the profile under the run.
        const int64_t begin = std::clamp<int64_t>(run->Start, 0, static_cast<int64_t>(profile.size()));
        const int64_t end = std::clamp<int64_t>(int64_t{run->Start} + run->Length, begin, static_cast<int64_t>(profile.size()));
        const std::vector<int32_t> under(profile.begin() + begin, profile.begin() + end);
        std::vector<uint8_t> marks = FindModuleBoundaries(under, scale, h);
        if (marks.empty()) marks.push_back(255);
        std::vector<int32_t> starts;
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i] != 0) starts.push_back(run->Start + static_cast<int32_t>(i));
        for (size_t i = 0; i < starts.size(); ++i) {
            const int32_t stop = i + 1 < starts.size() ? starts[i + 1] : run->Start + run->Length;
            out.push_back(std::make_shared<PixelRun>(PixelRun{stop - starts[i], starts[i], run->Colour}));
        }
    }
    return out;
}

// Walks the profile a step at a time and lets each expected boundary snap to the strongest change
// within n entries. The next step starts from the snapped place, so errors do not add up. step has
// to be greater than n, or c could stop advancing.
std::vector<uint8_t> QrGridSampler::FindModuleBoundaries(const std::vector<int32_t>& profile, int32_t step,
                                                         int32_t n) {
    std::vector<uint8_t> marks(profile.size(), 0);
    if (marks.empty()) return marks;
    marks[0] = 255;
    const int32_t length = static_cast<int32_t>(profile.size());
    int32_t c = step - 1;
    while (c + n < length) {
        int32_t largest = -1, smallest = 0, at = c;
        bool first = true;
        for (int32_t k = std::max(c - n, 0); k <= std::min(c + n, length - 1); ++k) {
            const int32_t v = profile[static_cast<size_t>(k)];
            if (first || v >= largest) {
                largest = v;
                at = k;
            }
            if (first || v < smallest) smallest = v;
            first = false;
        }
        // Snaps only when the peak stands out. Step 10 and n 5 first search 4-14: a peak of 12 at
        // 11 over a least value of 3 moves c to 11, and the next window centres on 21. In a flat
        // stretch c stays put. The 64-bit product keeps the doubling from overflowing.
        if (static_cast<int64_t>(largest) > 2 * static_cast<int64_t>(smallest)) c = at;
        marks[static_cast<size_t>(c)] = 255;
        c += step;
    }
    return marks;
}

std::vector<ModuleSpan> QrGridSampler::RunsFromBoundaries(const std::vector<uint8_t>& marks, int32_t cap) {
    std::vector<ModuleSpan> spans;
    std::vector<int32_t> starts;
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i] != 0) starts.push_back(static_cast<int32_t>(i));
    for (size_t i = 0; i < starts.size(); ++i) {
        const int32_t stop = i + 1 < starts.size() ? starts[i + 1] : static_cast<int32_t>(marks.size());
        spans.push_back({std::min(stop - starts[i], cap), starts[i]});
    }
    return spans;
}

std::vector<ModuleSpan> QrGridSampler::CapRunLengths(const PixelRunList& runs, int32_t cap) {
    std::vector<ModuleSpan> spans;
    spans.reserve(runs.size());
    for (const auto& r : runs) spans.push_back({std::min(r->Length, cap), r->Start});
    return spans;
}

// Accepts the spans only with one per module on both axes and no length too far from a module:
// 6-14 pixels at scale 10. Spans capped at 11 beforehand cannot fail the upper bound there, so a
// run of joined modules shows in the count instead.
bool QrGridSampler::RunsMatchGrid(const std::vector<ModuleSpan>& rowSpans, const std::vector<ModuleSpan>& columnSpans,
                                  int32_t rows, int32_t columns, int32_t scale) {
    if (rowSpans.size() != static_cast<size_t>(rows) || columnSpans.size() != static_cast<size_t>(columns)) return false;
    const int32_t h = scale / 2;
    for (const auto* spans : {&rowSpans, &columnSpans})
        for (const ModuleSpan& s : *spans)
            if (s.Length <= h || s.Length >= scale + h) return false;
    return true;
}

// Corrects an index that has drifted from the expected start. Within scale pixels it stays;
// otherwise the closest of up to two spans on either side wins, and index itself on a tie. spans
// must not be empty and index must lie inside it, as the loops of SampleByRuns ensure.
size_t QrGridSampler::NearestRun(const std::vector<ModuleSpan>& spans, size_t index, int32_t target, int32_t scale) {
    if (std::abs(spans[index].Start - target) <= scale) return index;
    size_t best = index;
    const size_t from = index >= 2 ? index - 2 : 0, to = std::min(index + 2, spans.size() - 1);
    for (size_t k = from; k <= to; ++k)
        if (std::abs(spans[k].Start - target) < std::abs(spans[best].Start - target)) best = k;
    return best;
}

GrayImage QrGridSampler::SampleByRuns(const GrayImage& bin, const std::vector<ModuleSpan>& rowSpans,
                                      const std::vector<ModuleSpan>& columnSpans, int32_t columns, int32_t rows,
                                      int32_t scale) {
    GrayImage grid(columns, rows, 0);
    size_t ri = 0;
    for (int32_t j = 0; j < rows && ri < rowSpans.size(); ++j, ++ri) {
        // The index moves on with j and is then checked against the place the module should have.
        // At scale 10, if module 4 meets a span starting at 52, 12 away from 40, a neighbour
        // starting at 41 replaces it. Once the spans run out, the remaining cells keep the initial
        // 0.
        ri = NearestRun(rowSpans, ri, j * scale, scale);
        size_t ci = 0;
        for (int32_t c = 0; c < columns && ci < columnSpans.size(); ++c, ++ci) {
            ci = NearestRun(columnSpans, ci, c * scale, scale);
            grid.Pixels[static_cast<size_t>(c) + static_cast<size_t>(j) * static_cast<size_t>(columns)] =
                IsCellDark(bin, rowSpans[ri], columnSpans[ci]);
        }
    }
    return grid;
}

}  // namespace zelkar::recognition

