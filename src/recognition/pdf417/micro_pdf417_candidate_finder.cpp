/*
 * Searches a gray image from top to bottom for MicroPDF417 symbols and returns them as rectangles
 * with a column layout. Every eighth row is split into runs, and a left edge shows as six runs
 * beside eight with the width ratio of an address pattern to a codeword. From such a hit the top
 * is refined, the first bar is followed down for the height, and the right edge is sought on the
 * same rows. The runs between both edges choose the layout. Positions are sums of the preceding
 * runs, and -1 stands for an edge not found.
 */
#include "recognition/pdf417/micro_pdf417_candidate_finder.hpp"

#include <algorithm>
#include <cstdlib>

#include "recognition/pdf417/pdf417_row_runs.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

namespace {

constexpr float kRowAddressToCodeword = 0.5882353f;  // 10 modules against 17
// Candidates that continue each other are at most this many pixels apart.
constexpr int32_t kStackGap = 20;

// Stops at the end of the runs, so a range reaching past it counts only what is there.
int64_t Sum(std::span<const int32_t> runs, size_t from, size_t to) {
    int64_t s = 0;
    for (size_t i = from; i < to && i < runs.size(); ++i) s += runs[i];
    return s;
}

// Uses a fixed middle of 128, independent of the level that split the row into runs. Runs hold
// only lengths, so this test tells a bar from a space.
bool DarkAt(const GrayImage& image, int64_t x, int32_t y) {
    return GrayPixelAccess::GetPixel(image, static_cast<int32_t>(x), y) < 128;
}

// Allows 10 percent either way around 10 / 17: widths 20 and 34 give 1.0 and fit, 20 and 38 give
// about 0.89 and do not.
bool RatioFits(int64_t a, int64_t b) {
    if (b == 0) return false;
    const float r = static_cast<float>(a) / static_cast<float>(b) / kRowAddressToCodeword;
    return r >= 0.9f && r <= 1.1f;
}

std::vector<int32_t> RowRuns(const GrayImage& image, Point a, Point b, LineLevels* levels) {
    return image.RunLengthsAlongLine(a, b, Pdf417RowRuns::LineThreshold(image, a, b, levels));
}

// RowRuns of the whole pixel row y (inside the image), read straight from
// the row; its level from the shared row levels when they are given (the
// same Otsu level of the row's pixels) and the image holds every pixel.
std::vector<int32_t> WholeRowRuns(const GrayImage& image, int32_t y, LineLevels* levels) {
    std::vector<int32_t> runs;
    const bool whole = image.Width > 0 &&
                       image.Pixels.size() >= static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
    const int32_t threshold = levels && whole ? levels->Row(image, y) : Pdf417RowRuns::Threshold(image, y);
    Pdf417RowRuns::Runs(image, y, threshold, runs);
    return runs;
}

// TestRowStartAt with x, the pixels before run i, given.
int32_t TestRowStartAfter(size_t i, int64_t x, std::span<const int32_t> runs, int32_t y, const GrayImage& image) {
    if (i + 14 > runs.size()) return -1;
    if (!DarkAt(image, x, y)) return -1;
    // The second pixel must be dark too, so a bar one pixel wide is no start, except at the right
    // border where the test is dropped.
    if (x + 1 < image.Width - 1 && !DarkAt(image, x + 1, y)) return -1;
    return RatioFits(Sum(runs, i, i + 6), Sum(runs, i + 6, i + 14)) ? static_cast<int32_t>(x) : -1;
}

}  // namespace

std::optional<std::vector<int32_t>> MicroPdf417ColumnLayout::ColumnsFromElementCount(std::span<const int32_t> runs) {
    const size_t e = runs.size();
    // With 6 elements per address pattern and 8 per codeword the four layouts hold 20, 28, 42 and
    // 50 elements, and each bound leaves room for some extra runs. There is no lower bound here;
    // FindCandidates asks for 21 runs beforehand.
    if (e < 26) return std::vector<int32_t>{0, 1, 0};
    if (e <= 33) return std::vector<int32_t>{0, 1, 1, 0};
    if (e <= 47) return std::vector<int32_t>{0, 1, 0, 1, 1, 0};
    if (e <= 55) return std::vector<int32_t>{0, 1, 1, 0, 1, 1, 0};
    return std::nullopt;
}

int32_t MicroPdf417ColumnLayout::TestRowStartAt(int32_t index, std::span<const int32_t> runs, int32_t y,
                                                const GrayImage& image) {
    const auto i = static_cast<size_t>(index);
    // The sign is tested first because a negative index wraps to a huge value in i.
    if (index < 0 || i + 14 > runs.size()) return -1;
    return TestRowStartAfter(i, Sum(runs, 0, i), runs, y, image);
}

int32_t MicroPdf417ColumnLayout::FindRowStart(std::span<const int32_t> runs, int32_t y, const GrayImage& image) {
    const auto n = static_cast<int64_t>(runs.size());
    if (n < 21) return -1;
    if (n == 21) return TestRowStartAt(0, runs, y, image);
    // The pixels before each run summed on the way.
    int64_t x = 0;
    // The leftmost hit wins. A start needs 22 runs from itself on, so 30 runs allow indices 0 to
    // 8.
    for (int64_t i = 0; i <= n - 22; x += runs[static_cast<size_t>(i)], ++i) {
        const int32_t start = TestRowStartAfter(static_cast<size_t>(i), x, runs, y, image);
        if (start != -1) return start;
    }
    return -1;
}

int32_t MicroPdf417ColumnLayout::FindRowEnd(std::span<const int32_t> runs, int32_t y, const GrayImage& image) {
    int32_t result = -1;
    const auto n = static_cast<int64_t>(runs.size());
    // The pixels before each run summed on the way.
    int64_t x = 0;
    // There is no early return, so the rightmost hit wins. The order is mirrored, codeword before
    // address pattern, and the result lies behind all 14 runs; at least one more run must follow
    // them.
    for (int64_t i = 0; i <= n - 15; x += runs[static_cast<size_t>(i)], ++i) {
        const auto k = static_cast<size_t>(i);
        if (!DarkAt(image, x, y)) continue;
        if (x + 1 < image.Width - 1 && !DarkAt(image, x + 1, y)) continue;
        if (RatioFits(Sum(runs, k + 8, k + 14), Sum(runs, k, k + 8)))
            result = static_cast<int32_t>(x + Sum(runs, k, k + 14));
    }
    return result;
}

// Isolated means unlike both vertical neighbours. A neighbour outside the image counts as dark, so
// in the top row a light pixel above a dark one is isolated and a dark pixel is not.
bool MicroPdf417CandidateFinder::IsIsolatedPixel(Point p, const GrayImage& image) {
    const bool dark = GrayPixelAccess::GetPixel(image, p.X, p.Y) < 128;
    const bool above = p.Y >= 1 ? GrayPixelAccess::GetPixel(image, p.X, p.Y - 1) < 128 : true;
    const bool below = p.Y >= image.Height - 1 ? true : GrayPixelAccess::GetPixel(image, p.X, p.Y + 1) < 128;
    return dark != above && above == below;
}

// The total width is kept, so positions summed from the merged runs still hold: {5, 1, 4} with an
// isolated middle pixel becomes {6, 4}. The line is taken as horizontal, since only X advances.
std::vector<int32_t> MicroPdf417CandidateFinder::MergeThinRuns(std::span<const int32_t> runs, Point lineStart,
                                                               const GrayImage& image) {
    // The runs kept so far, then the run at `next - 1` (with what merged
    // into it), then the runs from `next` on.
    std::vector<int32_t> out;
    out.reserve(runs.size());
    int64_t before = 0;
    size_t next = 1;
    int32_t current = runs.empty() ? 0 : runs[0];
    while (next <= runs.size()) {
        const size_t count = out.size() + 1 + (runs.size() - next);
        if (current == 1 && count > 1 &&
            IsIsolatedPixel({static_cast<int32_t>(lineStart.X + before), lineStart.Y}, image)) {
            if (out.empty()) {
                // count > 1 with out still empty means that a run remains at next.
                current = runs[next++] + current;  // the first run joins the second
            } else {
                out.back() += current;
                before += current;  // the run before grew by the pixel
                current = next < runs.size() ? runs[next] : 0;
                ++next;
            }
            continue;
        }
        before += current;
        out.push_back(current);
        current = next < runs.size() ? runs[next] : 0;
        ++next;
    }
    return out;
}

// Takes a rowCount of at least 1. A row outside the image or with fewer than 21 runs ends the
// collection, and the size check then fails the scan.
std::optional<Point> MicroPdf417CandidateFinder::ScanRowEdges(int32_t firstRow, bool start, int32_t rowCount,
                                                              const GrayImage& image, LineLevels* levels) {
    std::vector<std::vector<int32_t>> rows;
    for (int32_t j = 0; j < rowCount; ++j) {
        const int64_t y = int64_t{firstRow} + 2 * j;
        if (y < 0 || y >= image.Height) break;
        const auto yy = static_cast<int32_t>(y);
        const auto runs = WholeRowRuns(image, yy, levels);
        if (runs.size() <= 20) break;
        rows.push_back(MergeThinRuns(runs, {0, yy}, image));
    }
    if (static_cast<int32_t>(rows.size()) < rowCount) return std::nullopt;
    std::vector<int32_t> positions;
    for (size_t j = 0; j < rows.size(); ++j) {
        const auto y = static_cast<int32_t>(firstRow + 2 * static_cast<int32_t>(j));
        const int32_t x = start ? MicroPdf417ColumnLayout::FindRowStart(rows[j], y, image)
                                : MicroPdf417ColumnLayout::FindRowEnd(rows[j], y, image);
        if (x != -1) positions.push_back(x);
    }
    if (static_cast<int32_t>(positions.size()) < rowCount) return std::nullopt;
    const auto [lo, hi] = std::minmax_element(positions.begin(), positions.end());
    // Positions 40, 41 and 42 give 41, while 40, 41 and 43 give nothing.
    if (*hi - *lo > 2) return std::nullopt;
    int64_t sum = 0;
    for (int32_t x : positions) sum += x;
    return Point{static_cast<int32_t>(sum / rowCount), firstRow};
}

void MicroPdf417CandidateFinder::RemoveInvalid(std::vector<MicroPdf417Candidate>& candidates) {
    std::erase_if(candidates, [](const MicroPdf417Candidate& c) {
        return c.X < 0 || c.Y < 0 || c.Width <= 0 || c.Height <= 0;
    });
}

// The upper candidate absorbs the other and is compared again in its grown size, so a chain of
// pieces folds into one. Y 10 with height 20 and Y 35 with height 15 have a gap of 5 and become Y
// 10, height 40.
void MicroPdf417CandidateFinder::MergeStacked(std::vector<MicroPdf417Candidate>& candidates) {
    for (size_t a = 0; a < candidates.size(); ++a) {
        for (size_t b = a + 1; b < candidates.size();) {
            MicroPdf417Candidate& A = candidates[a];
            const MicroPdf417Candidate& B = candidates[b];
            const int64_t gap = int64_t{B.Y} - (int64_t{A.Y} + A.Height);
            if (std::llabs(int64_t{A.X} - B.X) <= 2 && std::llabs(gap) <= kStackGap) {
                const int32_t y = std::min(A.Y, B.Y);
                const auto height = static_cast<int32_t>(int64_t{A.Height} + B.Height + std::llabs(gap));
                // Built anew because the corners are set only in the constructor.
                A = MicroPdf417Candidate(A.X, y, A.Width, height, A.Layout);
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(b));
            } else {
                ++b;
            }
        }
    }
}

std::vector<MicroPdf417Candidate> MicroPdf417CandidateFinder::FindCandidates(const GrayImage& image, LineLevels* levels) {
    std::vector<MicroPdf417Candidate> candidates;
    const int32_t h = image.Height;
    for (int64_t y0 = 0; y0 < h; y0 += 8) {
        const auto p = ScanRowEdges(static_cast<int32_t>(y0), true, 1, image, levels);
        if (!p) continue;
        int32_t top = p->Y;
        // An edge in the row above too means the symbol starts higher. The last run of the column
        // above p gives the jump: p->Y = 40 and a run of 6 try row 34, then 35.
        if (p->Y > 0 && ScanRowEdges(p->Y - 1, true, 1, image, levels)) {
            const auto column = RowRuns(image, {p->X, 0}, {p->X, p->Y}, levels);
            const int32_t t = p->Y - column.back();
            if (ScanRowEdges(t, true, 1, image, levels)) {
                top = t;
            } else if (ScanRowEdges(t + 1, true, 1, image, levels)) {
                top = t + 1;
            }
        }
        const auto s = ScanRowEdges(top, true, 3, image, levels);
        if (!s) continue;
        const auto down = [&](int32_t x) {
            const auto runs = RowRuns(image, {x, s->Y}, {x, h - 1}, levels);
            return runs.empty() ? 0 : runs.front();
        };
        // Two neighbouring columns are followed and the longer run counts, since the mean X may
        // sit on the rim of the bar.
        const int64_t bottom = int64_t{s->Y} + std::max(down(s->X), down(s->X + 1));
        // Without a right edge, X = -1 makes the width negative, and RemoveInvalid drops the
        // candidate.
        const Point e = ScanRowEdges(s->Y, false, 3, image, levels).value_or(Point{-1, -1});
        // Keeps y0 moving forward when it is set from bottom below.
        if (bottom <= y0) continue;
        const auto runs = RowRuns(image, *s, e, levels);
        std::optional<std::vector<int32_t>> layout;
        if (runs.size() >= 21) layout = MicroPdf417ColumnLayout::ColumnsFromElementCount(MergeThinRuns(runs, *s, image));
        if (!layout || layout->size() < 2) continue;
        candidates.emplace_back(s->X, s->Y, e.X - s->X, static_cast<int32_t>(bottom - e.Y), std::move(*layout));
        // The loop adds its 8 as well, so the search resumes at bottom + 10.
        y0 = bottom + 2;
    }
    // Must come before the merge, which keeps the first candidate's width and would let an invalid
    // one swallow a valid one.
    RemoveInvalid(candidates);
    MergeStacked(candidates);
    return candidates;
}

}  // namespace zelkar::recognition
