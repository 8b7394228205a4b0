// The whole-picture row scan of the finder search in one pass a row: each row
// and its overlapping segments count their gray levels from the counts of
// half segments, made once, and cut their runs straight from the gray pixels
// at their own level (no binarised copy); uniform stretches are passed over
// sixteen pixels at a time.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/dark_changes.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {

namespace {

constexpr int32_t kSmallestRange = 25;

using Counts = std::array<int32_t, 256>;

// One half segment of a row: its pixels' range and (when some strip over it
// has contrast) their counts. A flat block (one level, the margins of a page)
// keeps no counts: all its pixels are at Lo.
struct Block {
    int32_t Start = 0, End = 0;
    uint8_t Lo = 255, Hi = 0;
    bool Counted = false;
    Counts Histogram;
    bool Flat() const { return Lo == Hi; }
};

void CountBlock(std::span<const uint8_t> row, Block& b) {
    if (b.Counted || b.Flat()) return;
    b.Counted = true;
    int32_t x = b.Start;
    if (b.End - b.Start <= 65535) {
        // Four counts per level break the store-to-load chain of equal
        // neighbours (flat paper); a block's counts fit 16 bits.
        std::array<std::array<uint16_t, 256>, 4> parts{};
        for (; x + 4 <= b.End; x += 4) {
            ++parts[0][row[static_cast<size_t>(x)]];
            ++parts[1][row[static_cast<size_t>(x) + 1]];
            ++parts[2][row[static_cast<size_t>(x) + 2]];
            ++parts[3][row[static_cast<size_t>(x) + 3]];
        }
        for (size_t v = 0; v < 256; ++v)
            b.Histogram[v] = int32_t{parts[0][v]} + parts[1][v] + parts[2][v] + parts[3][v];
    } else {
        b.Histogram.fill(0);
    }
    for (; x < b.End; ++x) ++b.Histogram[row[static_cast<size_t>(x)]];
}

int32_t LevelOf(const Counts& counts, uint8_t lo, uint8_t hi) {
    return static_cast<uint8_t>(QrFinderPatternFinder::StripLevel(counts, lo, hi));
}

// The block's counts added to `to` (CountBlock done).
void Add(Counts& to, const Block& b) {
    if (b.Flat()) {
        to[b.Lo] += b.End - b.Start;
        return;
    }
    for (size_t i = 0; i < to.size(); ++i) to[i] += b.Histogram[i];
}

}  // namespace

void QrFinderPatternFinder::RunsAtLevel(std::span<const uint8_t> pixels, int32_t level, std::vector<PixelRun>& runs) {
    runs.clear();
    const size_t n = pixels.size();
    if (n == 0) return;
    uint8_t colour = static_cast<int32_t>(pixels[0]) <= level ? 0 : 255;
    int32_t start = 0;
    ForEachDarkChange(pixels, level, [&](size_t at) {
        runs.push_back(PixelRun{static_cast<int32_t>(at) - start, start, colour});
        start = static_cast<int32_t>(at);
        colour = static_cast<uint8_t>(~colour);
    });
    runs.push_back(PixelRun{static_cast<int32_t>(n) - start, start, colour});
}

QrFinderPatternFinder::RowScanHits QrFinderPatternFinder::ScanRowsAndSegments(const GrayImage& image,
                                                                              int32_t length) {
    RowScanHits hits;
    if (image.Width <= 0) return hits;
    if (length <= 0 || length % 2 != 0) {
        hits.Rows = ScanRows(image, 1, 0, 0);
        hits.Segments = ScanRowSegments(image, length);
        return hits;
    }
    ImageOps::CheckedPixelCount(image);
    const int32_t width = image.Width, step = length / 2;
    const bool segmented = width > length;
    std::vector<Block> blocks(static_cast<size_t>((width + step - 1) / step));
    for (size_t k = 0; k < blocks.size(); ++k) {
        blocks[k].Start = static_cast<int32_t>(k) * step;
        blocks[k].End = std::min(blocks[k].Start + step, width);
    }
    // Segment k covers blocks k and k + 1 (x0 = k x step while x0 < width - step).
    const size_t segments = segmented ? static_cast<size_t>((width - step + step - 1) / step) : 0;
    QrStripScratch scratch;
    Counts counts;
    const auto match = [&](std::span<const uint8_t> pixels, int32_t level) -> const std::vector<RunPatternMatch>& {
        RunsAtLevel(pixels, level, scratch.Runs);
        return MatchRuns(0.8f, 0.55f, scratch);
    };
    // The hits of the row before, which a row of the same pixels repeats.
    size_t rowsBefore = 0, segmentsBefore = 0;
    for (int32_t y = 0; y < image.Height; ++y) {
        const std::span<const uint8_t> row(image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                                           static_cast<size_t>(width));
        const size_t rowsFrom = hits.Rows.size(), segmentsFrom = hits.Segments.size();
        if (y > 0 && std::memcmp(row.data(), row.data() - width, static_cast<size_t>(width)) == 0) {
            const auto repeat = [y](QrHitList& list, size_t from, size_t to) {
                for (size_t i = from; i < to; ++i) {
                    const QrFinderRowHit h = list[i];
                    list.push_back(QrFinderRowHit::Make(h.Quality, {h.StartX, y}, {h.EndX, y}));
                }
            };
            repeat(hits.Rows, rowsBefore, rowsFrom);
            repeat(hits.Segments, segmentsBefore, segmentsFrom);
            rowsBefore = rowsFrom;
            segmentsBefore = segmentsFrom;
            continue;
        }
        rowsBefore = rowsFrom;
        segmentsBefore = segmentsFrom;
        uint8_t lo = 255, hi = 0;
        for (Block& b : blocks) {
            uint8_t blo = 255, bhi = 0;
            for (int32_t x = b.Start; x < b.End; ++x) {
                blo = std::min(blo, row[static_cast<size_t>(x)]);
                bhi = std::max(bhi, row[static_cast<size_t>(x)]);
            }
            b.Lo = blo;
            b.Hi = bhi;
            b.Counted = false;
            lo = std::min(lo, blo);
            hi = std::max(hi, bhi);
        }
        if (hi - lo >= kSmallestRange) {
            counts.fill(0);
            for (Block& b : blocks) {
                CountBlock(row, b);
                Add(counts, b);
            }
            for (const RunPatternMatch& m : match(row, LevelOf(counts, lo, hi)))
                hits.Rows.push_back(QrFinderRowHit::Make(m.Score, {m.Start, y}, {m.End, y}));
        }
        const size_t rowStart = hits.Segments.size();
        for (size_t k = 0; k < segments; ++k) {
            Block& a = blocks[k];
            Block& b = blocks[k + 1];
            const uint8_t slo = std::min(a.Lo, b.Lo), shi = std::max(a.Hi, b.Hi);
            if (shi - slo < kSmallestRange) continue;
            CountBlock(row, a);
            CountBlock(row, b);
            if (a.Flat()) {
                counts.fill(0);
                Add(counts, a);
            } else {
                counts = a.Histogram;
            }
            Add(counts, b);
            const int32_t x0 = a.Start;
            const std::span<const uint8_t> pixels = row.subspan(static_cast<size_t>(x0), static_cast<size_t>(b.End - x0));
            for (const RunPatternMatch& m : match(pixels, LevelOf(counts, slo, shi))) {
                // A finder inside two overlapping segments is one hit.
                const Point start{x0 + m.Start, y}, end{x0 + m.End, y};
                const bool seen =
                    std::any_of(hits.Segments.begin() + static_cast<ptrdiff_t>(rowStart), hits.Segments.end(),
                                [&](const QrFinderRowHit& h) { return h.Start() == start && h.End() == end; });
                if (!seen) hits.Segments.push_back(QrFinderRowHit::Make(m.Score, start, end));
            }
        }
    }
    return hits;
}

}  // namespace zelkar::recognition
