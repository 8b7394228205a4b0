// Row-run sampling of an Aztec extent box: the module count from the jumps
// between consecutive pixel rows, then one pixel row per module row cut into
// runs and turned into module counts.
#include <cmath>

#include "recognition/aztec/aztec_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

// Looks for pixel rows where the picture changes far more than it did one row earlier and takes
// each such jump as the start of a module row. The count n is one more than the jumps, and the
// module size is the height c divided by n. The bottom pixel row is left out of the comparison,
// and a height below one gives {-1, 0}.
std::pair<int32_t, float> AztecReader::EstimateModuleCount(Point topLeft, Point bottomRight,
                                                           const AztecScanImage& image) {
    const int32_t c = bottomRight.Y - topLeft.Y, width = bottomRight.X - topLeft.X;
    if (c < 1) return {-1, 0.0f};
    if (width < 0) throw ScanException("The extent box has no width.");
    // Differences between consecutive rows of the box, 0 counted as 1.
    std::vector<int32_t> differences;
    for (int32_t r = 0; r + 1 < c; ++r) {
        int32_t d = 0;
        for (int32_t col = 0; col < width; ++col)
            d += image.Dark(topLeft.X + col, topLeft.Y + r) != image.Dark(topLeft.X + col, topLeft.Y + r + 1);
        differences.push_back(std::max(d, 1));
    }
    if (differences.empty()) throw ScanException("A box of one pixel row has no row differences.");
    std::vector<float> ratios;
    // The floor of 1 on each difference keeps this division defined, and the floor of 1 on each
    // ratio flattens falls, so only rises are left to count.
    for (size_t i = 1; i < differences.size(); ++i)
        ratios.push_back(std::max(static_cast<float>(differences[i]) / static_cast<float>(differences[i - 1]), 1.0f));
    // A jump spread over two pixel rows counts once.
    for (size_t i = 1; i + 1 < ratios.size();) {
        if (ratios[i] > 1.0f && ratios[i + 1] > 1.0f) {
            // Differences 1, 3 and 12 give ratios 3 and 4, neither above 5, but their product 12
            // counts as one jump. The index stays put after the erase so that a third rise in a
            // row joins too.
            ratios[i] *= ratios[i + 1];
            ratios.erase(ratios.begin() + static_cast<std::ptrdiff_t>(i + 1));
        } else {
            ++i;
        }
    }
    int32_t n = 1;
    for (float r : ratios) n += r > 5.0f;
    float s = static_cast<float>(c) / static_cast<float>(n);
    // A size close to a whole number is taken as whole: 100 rows over 33 modules give 3.03 and
    // become 3, while 59 over 20 give 2.95 and also become 3.
    const double gap = std::abs(std::trunc(static_cast<double>(s)) - s);
    if (gap <= 0.1) {
        s = std::trunc(s);
    } else if (gap >= 0.9) {
        s = std::trunc(s) + 1;
    }
    return {n, s};
}

namespace {

// Runs of length 1 absorbed into their neighbours.
void AbsorbSingles(std::vector<float>& runs) {
    for (size_t i = 0; i < runs.size();) {
        if (runs[i] != 1.0f) {
            ++i;
            continue;
        }
        if (runs.size() == 1) throw ScanException("A row of one pixel.");
        if (i == 0) {
            // Dropping the first run changes the colour the list starts with, so the caller must
            // not take that colour from the row's first pixel.
            runs[1] += runs[0];
            runs.erase(runs.begin());
        } else if (i == runs.size() - 1) {
            runs[i - 1] += runs[i];
            runs.pop_back();
        } else {
            // The single and the run after it both join the run before, so 4, 1, 5 becomes 10.
            // Taking out two runs at once keeps the colours of the later runs alternating as
            // before.
            runs[i - 1] += runs[i] + runs[i + 1];
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(i + 2));
        }
    }
}

// Module counts of a row's runs at s pixels a module; fractions carried on.
std::vector<int32_t> ModuleCounts(std::vector<float> runs, float s, int32_t n) {
    std::vector<int32_t> counts;
    int64_t total = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const float t = runs[i] / s;
        const float v = std::trunc(t), f = t - v;
        int32_t count;
        if (std::abs(static_cast<double>(f)) <= 0.01) {
            count = static_cast<int32_t>(v);
        } else if (i + 1 < runs.size()) {
            if (f >= 0.5f) {
                count = static_cast<int32_t>(v) + 1;
                runs[i + 1] -= 1.0f - f;
            } else {
                count = std::max(static_cast<int32_t>(v), 1);
                runs[i + 1] += f;
            }
        } else {
            // The last run takes whatever brings the row to n modules: with n = 15 and 13 already
            // counted it gets 2. A last run within 0.01 of whole modules takes the first branch
            // and is not fitted, so the caller still has to bring the row to n.
            count = std::max(static_cast<int32_t>(v), 1);
            const int64_t others = total;
            while (others + count > n) --count;
            while (others + count < n) ++count;
        }
        counts.push_back(count);
        total += count;
    }
    return counts;
}

}  // namespace

std::optional<ModuleWindow> AztecReader::SampleByRowRuns(Point topLeft, Point bottomRight,
                                                         const AztecScanImage& image, int32_t n, float s) {
    const int32_t x0 = topLeft.X, x1 = bottomRight.X, y1 = bottomRight.Y;
    // Written as !(s > 0), the test also turns away a NaN module size.
    if (y1 - topLeft.Y <= 0 || !(s > 0) || n <= 0 || n > 151) return std::nullopt;
    // Scanning starts half a module down, near the middle of the first module row: a top at 10
    // with s = 4.25 starts at pixel row 12 and goes on in steps of 4.
    int32_t y = static_cast<int32_t>(static_cast<float>(topLeft.Y) + s * 0.5f);
    const int32_t step = static_cast<int32_t>(s);
    const float frac = std::abs(std::trunc(s) - s);
    float scanned = 0, repeated = 0;
    std::vector<float> previous;
    std::vector<std::vector<uint8_t>> moduleRows;
    while (y <= y1) {
        // Steps are whole pixels, so the dropped fraction is paid back a pixel at a time. With a
        // fraction of 0.25 the extra pixel comes after four scanned rows; from 0.5 up it comes
        // after each row.
        if ((frac >= 0.5f && scanned >= 0.5f) || (frac < 0.5f && scanned >= 1.0f)) {
            ++y;
            scanned = 0;
        }
        std::vector<float> runs;
        bool last = false;
        for (int32_t x = x0; x <= x1; ++x) {
            const bool dark = image.Dark(x, y);
            if (runs.empty() || dark != last) {
                runs.push_back(1.0f);
            } else {
                runs.back() += 1.0f;
            }
            last = dark;
        }
        const bool lightFirst = !image.Dark(static_cast<int32_t>(static_cast<float>(x0) + s * 0.5f), y);
        scanned += frac;
        AbsorbSingles(runs);
        if (runs == previous) {
            // A row with the same runs as the last recorded one adds no module row. Together with
            // the step below, the scan then moves on by about half a module, 3 pixels for a step
            // of 5.
            y -= step / 2;
            repeated += frac;
            if (frac > 0 && std::nearbyint(repeated) == 1.0f) {
                ++y;
                repeated = 1 - repeated;
            }
        } else {
            previous = runs;
            const std::vector<int32_t> counts = ModuleCounts(runs, s, n);
            std::vector<uint8_t> row;
            for (size_t k = 0; k < counts.size(); ++k) {
                const uint8_t dark = (k % 2 == 0) != lightFirst ? 1 : 0;
                // The cap bounds the memory a huge count could take. Since n is at most 151, it
                // cuts nothing that the resize below would keep.
                for (int32_t m = 0; m < counts[k] && row.size() <= 152; ++m) row.push_back(dark);
            }
            moduleRows.push_back(std::move(row));
            if (moduleRows.size() > 151) return std::nullopt;  // larger than any symbol
        }
        y += step;
    }
    const int32_t size = static_cast<int32_t>(moduleRows.size());
    if (size % 2 == 0) return std::nullopt;
    // The side is the number of module rows found, which can differ from n.
    ModuleWindow window(size, size);
    for (int32_t r = 0; r < size; ++r) {
        std::vector<uint8_t>& row = moduleRows[static_cast<size_t>(r)];
        row.resize(static_cast<size_t>(n), 1);  // cut to n, or dark modules appended
        for (int32_t col = 0; col < n; ++col) {
            // Light modules past the window are ignored, while a dark one raises the exception,
            // and so does the dark padding of a short row.
            if (row[static_cast<size_t>(col)] == 0) continue;
            if (col >= size) throw ScanException("A dark module beyond the window.");
            window.At(col, r) = 1;
        }
    }
    return window;
}

}  // namespace zelkar::recognition
