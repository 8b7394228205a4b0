// The module grid strategy of a PDF417 candidate: symbol rows counted from
// the changes between pixel rows, one pixel line through every symbol row
// sampled into idealised modules, and the grid rows grouped into codewords.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "recognition/core/binarizer.hpp"
#include "recognition/pdf417/pdf417_deskewer.hpp"
#include "recognition/pdf417/pdf417_row_boundaries.hpp"
#include "recognition/pdf417/pdf417_row_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// Ideal widths in modules: the start pattern adds up to 17 and the stop pattern to 18.
constexpr int32_t kStartWidths[] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int32_t kStopWidths[] = {7, 1, 1, 3, 1, 1, 1, 2, 1};

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// The largest height not above the bound, or none.
std::optional<int32_t> MaxAtMost(const std::vector<int32_t>& q, int64_t bound) {
    std::optional<int32_t> m;
    for (int32_t v : q)
        if (v <= bound && (!m || v > *m)) m = v;
    return m;
}

}  // namespace

std::optional<std::vector<int32_t>> Pdf417RowReader::ReadByModuleGrid(GrayImage& image, int32_t& level) {
    level = EcLevel;
    const double limit = 2.0 * ModuleWidth;
    // A corner offset of more than two modules along any side counts as skew. The 64-bit operand
    // keeps the subtraction from overflowing.
    const bool skewed = Abs(int64_t{Corners.P1.X} - Corners.P3.X) > limit ||
                        Abs(int64_t{Corners.P2.X} - Corners.P4.X) > limit ||
                        Abs(int64_t{Corners.P1.Y} - Corners.P2.Y) > limit ||
                        Abs(int64_t{Corners.P3.Y} - Corners.P4.Y) > limit;
    const int32_t n = CountRowsInBox(image, Corners);
    // A count below 3 leaves the earlier RowCount in place. The counting also sets RowHeight,
    // which the sampling steps by, so it has to run first.
    if (n >= 3) RowCount = n;
    const auto grid = SampleModuleGrid(image, Corners, skewed);
    if (!grid) throw ScanException("No module grid was sampled.");
    const auto runs = grid->RowRunLengths();
    Pdf417RowGrouper grouper;
    // Grid rows 0, 1, 2, 3 are passed with 0, 1, 2, 0, the cycle in which PDF417 rows change their
    // codeword cluster. A lost or doubled grid row would shift all rows after it.
    for (size_t i = 0; i < runs.size(); ++i) grouper.Group(runs[i], static_cast<int32_t>(i % 3));
    if (grouper.Rows().empty()) return std::nullopt;
    level = EcLevelFromRowGroups(grouper);
    std::vector<int32_t> list;
    grouper.AppendCodewords(list);
    return list;
}

int32_t Pdf417RowReader::CountRowsInBox(GrayImage& image, const Quadrilateral& corners) {
    const int64_t width = int64_t{corners.P2.X} - corners.P1.X;
    const int64_t height = int64_t{corners.P3.Y} - corners.P1.Y;
    if (height <= 0 || width <= 0) return -1;
    const int32_t t = image.GetOtsuThreshold();
    GrayImage box(static_cast<int32_t>(width), static_cast<int32_t>(height));
    for (int32_t j = 0; j < box.Height; ++j)
        for (int32_t i = 0; i < box.Width; ++i) {
            // Pixels of the box that fall outside the image count as light.
            const Point p{corners.P1.X + i, corners.P1.Y + j};
            box.Pixels[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(box.Width)] =
                image.Contains(p) && image.GetPixel(p.X, p.Y) < t ? 1 : 0;
        }
    return CountRows(box);
}

int32_t Pdf417RowReader::CountRows(const GrayImage& b) {
    if (b.Width <= 0 || b.Height <= 0) return -1;
    const auto differences = Pdf417RowBoundaries::RowDifferences(b);
    const auto histogram = Pdf417RowBoundaries::Histogram(differences);
    const int32_t level = histogram.empty() ? 0 : Binarizer::OtsuThresholdOfCounts(histogram);
    const auto flags = Pdf417RowBoundaries::BoundaryFlags(differences, level);
    if (!Pdf417RowBoundaries::HasBoundary(flags)) throw ScanException("The box shows no row boundary.");
    const int32_t rows = RefineRowCount(flags, Pdf417RowBoundaries::CountFromFlags(flags, 1.6f));
    // A box 120 pixels high with 12 rows gives a RowHeight of 10. The member keeps its old value
    // when the count is not positive.
    if (rows > 0) RowHeight = static_cast<float>(b.Height) / static_cast<float>(rows);
    return rows;
}

int32_t Pdf417RowReader::RefineRowCount(const std::vector<int32_t>& flags, int32_t a) {
    // Turns the flags into segment lengths, a nonzero flag opening a new segment: 0, 0, 1, 0, 0
    // becomes 3, 3.
    std::vector<int32_t> q = {1};
    for (int32_t f : flags) {
        if (f != 0) {
            q.push_back(1);
        } else {
            ++q.back();
        }
    }
    int32_t b = *std::max_element(q.begin(), q.end());
    // A greatest length met only once may be an outlier, so the next smaller one is preferred. b
    // and c then stand for the usual row heights, for instance 10 and 9, and c falls back to b
    // when they lie too far apart.
    if (std::count(q.begin(), q.end(), b) < 2) b = MaxAtMost(q, int64_t{b} - 1).value_or(b);
    int32_t c = MaxAtMost(q, int64_t{b} - 1).value_or(b);
    if (c == 0) c = b;
    if (b > 1.5 * c) c = b;
    const auto inBand = [&](int64_t u) { return (0.8 * b <= u && u <= 1.2 * b) || (0.8 * c <= u && u <= 1.2 * c); };
    const auto large = [&](int32_t v) { return v >= 0.5 * b && v >= 0.5 * c; };
    for (size_t i = 0; i < q.size();) {
        if (q[i] == b || q[i] == c) {
            ++i;
            continue;
        }
        if (i + 1 == q.size()) {
            if (q[i] < 0.5 * b || q[i] < 0.5 * c) q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
            return a;
        }
        // Two pieces that together make a usual height are one row cut by a false boundary: with b
        // = 10, lengths 4 and 6 join and the count drops by one.
        const int64_t u = int64_t{q[i]} + q[i + 1];
        if (inBand(u)) {
            q[i] = static_cast<int32_t>(u);
            q.erase(q.begin() + static_cast<std::ptrdiff_t>(i + 1));
            --a;
            ++i;
            continue;
        }
        if (large(q[i])) {
            ++i;
            continue;
        }
        // A short piece before a full-sized one, or with no third piece to try, is dropped as a
        // row of its own.
        if (large(q[i + 1]) || i + 2 >= q.size()) {
            q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
            --a;
            continue;
        }
        // With b = c = 10, lengths 3, 3, 4 join into one row, which removes two from the count.
        const int64_t u3 = u + q[i + 2];
        if (inBand(u3)) {
            q[i] = static_cast<int32_t>(u3);
            q.erase(q.begin() + static_cast<std::ptrdiff_t>(i + 1), q.begin() + static_cast<std::ptrdiff_t>(i + 3));
            a -= 2;
            ++i;
        } else {
            q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
            --a;
        }
    }
    return a;
}

std::optional<BitGrid> Pdf417RowReader::SampleModuleGrid(GrayImage& image, const Quadrilateral& corners, bool skewed) {
    std::optional<GrayImage> straightened;
    if (skewed) {
        try {
            if (Deskewed) {
                if (!Deskewed->Done) {
                    // Set before the rotation, so that a rotation that throws is not tried again
                    // on a later call.
                    Deskewed->Done = true;
                    Deskewed->Image = Pdf417Deskewer::RotateImage(image);
                }
                straightened = Deskewed->Image;
            } else {
                straightened = Pdf417Deskewer::RotateImage(image);
            }
            if (straightened && (straightened->Width < 35 || straightened->Height < 3)) straightened.reset();
            if (straightened) {
                // Recounting also replaces RowHeight, which must fit the straightened image from
                // here on. If this step throws, the sampling falls back to the image as given.
                const int32_t m = CountRows(*straightened);
                if (m >= 3) RowCount = m;
                if (RowCount < 1) straightened.reset();
            }
        } catch (const std::exception&) {
            straightened.reset();
        }
    }
    if (RowCount <= 0) return std::nullopt;
    const float mw = ModuleWidth;
    if (int64_t{corners.P3.Y} - corners.P1.Y <= 0 || !(mw > 0)) return std::nullopt;

    const GrayImage& source = straightened ? *straightened : image;
    int32_t left = corners.P1.X, right = corners.P2.X, top = corners.P1.Y, bottom = corners.P3.Y;
    // The straightened image holds 1 for dark pixels.
    const bool binary = straightened.has_value();
    int32_t threshold = 0;
    if (straightened) {
        left = 0;
        right = source.Width - 1;
        top = 0;
        bottom = source.Height - 1;
    } else {
        threshold = image.GetOtsuThreshold();
    }
    const float rh = RowHeight;
    // Written as a negation so that NaN is rejected as well.
    if (!(rh >= 1)) return std::nullopt;  // no pixel row per symbol row to step by
    const auto l = static_cast<int32_t>(rh);
    const float frac = std::abs(static_cast<float>(l) - rh);
    // Starts in the middle of the first symbol row. With top 100 and a row height of 10.4, y is
    // 105, l is 10 and frac is 0.4.
    auto y = static_cast<int64_t>(static_cast<float>(top) + 0.5f * rh);
    float carry = 0, repeatCarry = 0;
    std::vector<int32_t> previous;
    std::vector<std::vector<uint8_t>> rows;
    while (y <= bottom) {
        // Makes up for the fraction lost by whole steps: at 0.4 per line the carry reaches 1.2
        // after three lines, and the fourth moves one pixel further down.
        if (carry > 1) {
            ++y;
            carry -= 1;
            if (y > bottom) break;
        }
        std::vector<int32_t> runs;
        bool last = false;
        for (int64_t x = left; x <= right; ++x) {
            const Point p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
            const bool d = source.Contains(p) && (binary ? source.GetPixel(p.X, p.Y) == 1 : source.GetPixel(p.X, p.Y) < threshold);
            if (!runs.empty() && d == last) {
                ++runs.back();
            } else {
                runs.push_back(1);
            }
            last = d;
        }
        carry += frac;
        // With modules wider than two pixels, a one-pixel run is taken as noise. Joining it with
        // both neighbours keeps the colours alternating and the total width unchanged: 5, 1, 4
        // becomes 10. k stays put, so the run that moves up is tested too.
        if (mw > 2) {
            for (size_t k = 0; k < runs.size();) {
                if (runs[k] > 1) {
                    ++k;
                    continue;
                }
                if (runs.size() < 2) throw ScanException("A thin run has no neighbour to join.");
                if (k == 0) {
                    runs[1] += runs[0];
                    runs.erase(runs.begin());
                } else if (k + 1 == runs.size()) {
                    runs[k - 1] += runs[k];
                    runs.pop_back();
                } else {
                    runs[k - 1] += runs[k] + runs[k + 1];
                    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k), runs.begin() + static_cast<std::ptrdiff_t>(k + 2));
                }
            }
        }
        // Too few runs for a symbol row: together with the step at the loop's end, y moves down by
        // a single pixel row.
        if (runs.size() < 35) {
            y = y - l + 1;
        } else if (runs == previous) {
            // The same runs as the last accepted line mean y is still in that symbol row. No grid
            // row is added and y advances only about half a row, with its own carry for the
            // fraction.
            y -= l / 2;
            repeatCarry += frac;
            if (frac > 0 && std::nearbyint(repeatCarry) == 1) {
                ++y;
                repeatCarry = 1 - repeatCarry;
            }
        } else {
            previous = runs;
            std::vector<int32_t> widths(std::begin(kStartWidths), std::end(kStartWidths));
            // Leaves out 8 start runs and 9 stop runs, for which the ideal widths are used
            // instead. The check for 35 runs above keeps the length from going below zero. A
            // remainder of fewer than eight runs is ignored.
            const auto data = std::span<const int32_t>(runs).subspan(8, runs.size() - 17);
            for (size_t g = 0; g + 8 <= data.size(); g += 8) {
                std::array<int32_t, 8> m;
                NormaliseWidthsInto(data.subspan(g, 8), false, m);
                widths.insert(widths.end(), m.begin(), m.end());
            }
            widths.insert(widths.end(), std::begin(kStopWidths), std::end(kStopWidths));
            rows.push_back(Pdf417RowBoundaries::ModulesOfWidths(widths));
        }
        y += l;
    }
    return Pdf417RowBoundaries::GridOfModuleRows(rows);
}

int32_t Pdf417RowReader::EcLevelFromRowGroups(const Pdf417RowGrouper& grouper) {
    const auto& rows = grouper.Rows();
    const auto n = static_cast<int32_t>(rows.size());
    for (int32_t i = 0; i + 2 < n; i += 3) {
        // In a group of three, the second row's left indicator and the third row's right one both
        // carry 30 * (row / 3) + 3 * level + (rows - 1) % 3. With i = 3, 10 rows and the value 36,
        // the level is (36 - 30 - 0) / 3 = 2.
        const int32_t left = rows[static_cast<size_t>(i + 1)].LeftIndicator;
        if (left == rows[static_cast<size_t>(i + 2)].RightIndicator) return (left - 10 * i - (n - 1) % 3) / 3;
    }
    // No group had two matching indicators, so the level stays unknown.
    return -1;
}

}  // namespace zelkar::recognition
