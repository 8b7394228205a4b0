/*
 * Finds symbol rows from the pixel changes between neighbouring pixel rows, and builds module
 * grids from element widths. For counting, the differences become flags at a given level, and the
 * merged flags become a row count; the histogram summarises the same differences by size.
 * Separately, widths expand to module rows, which are packed into one grid. The functions share no
 * state.
 */
#include "recognition/pdf417/pdf417_row_boundaries.hpp"

#include <algorithm>
#include <cstdint>

namespace zelkar::recognition::Pdf417RowBoundaries {

std::vector<int32_t> RowDifferences(const GrayImage& b) {
    std::vector<int32_t> differences;
    if (b.Width <= 0 || b.Height <= 1) return differences;
    const auto w = static_cast<size_t>(b.Width);
    differences.reserve(static_cast<size_t>(b.Height) - 1);
    for (size_t k = 1; k < static_cast<size_t>(b.Height); ++k) {
        int32_t d = 0;
        for (size_t x = 0; x < w; ++x) d += b.Pixels[x + k * w] != b.Pixels[x + (k - 1) * w] ? 1 : 0;
        differences.push_back(d == 0 ? 1 : d);
    }
    return differences;
}

std::vector<int32_t> Histogram(std::span<const int32_t> differences) {
    std::vector<int32_t> histogram;
    for (int32_t d : differences) {
        if (d < 0) continue;
        if (static_cast<size_t>(d) >= histogram.size()) histogram.resize(static_cast<size_t>(d) + 1, 0);
        ++histogram[static_cast<size_t>(d)];
    }
    return histogram;
}

std::vector<int32_t> BoundaryFlags(std::span<const int32_t> differences, int32_t level) {
    std::vector<int32_t> flags;
    flags.reserve(differences.size());
    for (int32_t d : differences) flags.push_back(d > level ? 1 : 0);
    // The last flag is never cleared, so differences all above the level leave 0, 0, 1 and still
    // count as one boundary.
    for (size_t k = 0; k + 1 < flags.size() && flags[k] == 1; ++k) flags[k] = 0;
    for (size_t k = 0; k + 1 < flags.size();) {
        if (flags[k] != 0 && flags[k + 1] != 0) {
            // Staying at k lets a whole run collapse: 0 1 1 1 0 becomes 0 3 0. Later flags move
            // left, so gaps are measured in this shortened list, not in pixel rows.
            flags[k] += flags[k + 1];
            flags.erase(flags.begin() + static_cast<std::ptrdiff_t>(k + 1));
        } else {
            ++k;
        }
    }
    return flags;
}

bool HasBoundary(std::span<const int32_t> flags) {
    return std::any_of(flags.begin(), flags.end(), [](int32_t f) { return f != 0; });
}

int32_t CountFromFlags(std::span<const int32_t> flags, float gapFactor) {
    std::vector<int32_t> gaps;
    for (size_t k = 0; k < flags.size(); ++k)
        if (flags[k] != 0) gaps.push_back(static_cast<int32_t>(k));
    auto count = static_cast<int32_t>(gaps.size()) + 1;
    // Going from the back keeps gaps[m - 1] a position until it has been used; the first entry
    // stays the distance from the start.
    for (size_t m = gaps.size(); m-- > 1;) gaps[m] -= gaps[m - 1];
    if (!gaps.empty() && gaps.front() == 0) gaps.erase(gaps.begin());
    if (!gaps.empty()) {
        float sum = 0;
        for (int32_t g : gaps) sum += static_cast<float>(g);
        const float mean = sum / static_cast<float>(gaps.size());
        // Boundaries at 2, 6, 10 and 20 give gaps 2, 4, 4, 10 with mean 5; at a factor of 1.5 only
        // 10 exceeds 7.5, so the count goes from 5 to 6.
        for (size_t m = 1; m < gaps.size(); ++m)
            if (static_cast<float>(gaps[m]) > gapFactor * mean) ++count;
    }
    if (!flags.empty() && flags.back() != 0) {
        for (size_t k = flags.size() - 1; k-- > 0;) {
            if (flags[k] != 0 && flags[k + 1] == 0) {
                // With the last flag at 9, a previous boundary at 6 lowers the count, one at 7
                // does not.
                if (flags.size() - 1 > k + 2) --count;
                break;
            }
        }
    }
    return count;
}

std::vector<uint8_t> ModulesOfWidths(std::span<const int32_t> widths) {
    std::vector<uint8_t> modules;
    // A width of zero or less adds no modules but still uses up its index, so bars and spaces keep
    // alternating correctly.
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] > 0) modules.insert(modules.end(), static_cast<size_t>(widths[i]), i % 2 == 0 ? 1 : 0);
    return modules;
}

std::optional<BitGrid> GridOfModuleRows(const std::vector<std::vector<uint8_t>>& rows) {
    if (rows.empty()) return std::nullopt;
    size_t longest = 0, shortest = SIZE_MAX;
    for (const auto& r : rows) {
        longest = std::max(longest, r.size());
        shortest = std::min(shortest, r.size());
    }
    // The zero test must precede the division. Lengths 90 and 60 pass at exactly 1.5.
    if (longest == 0 || shortest == 0 || static_cast<float>(longest) / static_cast<float>(shortest) > 1.5f)
        return std::nullopt;
    BitGrid grid(static_cast<int32_t>(longest), static_cast<int32_t>(rows.size()));
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t k = 0; k < rows[j].size(); ++k)
            if (rows[j][k]) grid.Set(static_cast<int32_t>(k), static_cast<int32_t>(j), true);
    return grid;
}

}  // namespace zelkar::recognition::Pdf417RowBoundaries
