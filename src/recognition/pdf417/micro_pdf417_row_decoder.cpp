/*
 * Turns sampled module rows into codewords by matching their bar and space widths against pattern
 * tables. For each row the address pattern at the left settles the cluster, and the codewords
 * after it are looked up in that cluster alone. Matching is by nearest pattern, so slightly
 * damaged widths still find an answer, while those too far from all patterns give -1. DecodeRows
 * turns such a miss into a 0 and counts it, which lets its caller judge how much was really read.
 */
#include "recognition/pdf417/micro_pdf417_row_decoder.hpp"

#include <cmath>

#include "recognition/pdf417/pdf417_symbol_tables.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

// The distance is the sum of absolute width differences. Eight widths summing to 51 pixels against
// a total of 17 have scale 3, and a candidate may differ by at most 17 / 3, about 5.67 modules.
// The result points into `candidates`, which must outlive its use.
const std::vector<int32_t>* WidthPatternMatcher::FindBestMatch(std::span<const int32_t> measured,
                                                               const std::vector<std::vector<int32_t>>& candidates) {
    if (candidates.empty()) ThrowArgument("candidates", "The candidate list is empty.");
    const auto len = static_cast<int32_t>(candidates.front().size());
    // The total comes from the first candidate alone, so the lists of one table must share the
    // same total.
    int32_t m = 0;
    for (int32_t w : candidates.front()) m += w;
    const auto k = static_cast<int32_t>(measured.size());
    int64_t s = 0;
    for (int32_t w : measured) s += w;
    // Every value tested here is a divisor below, directly or through the scale.
    if (k == 0 || s <= 0 || len == 0 || m <= 0) return nullptr;

    // When the number of widths differs from the pattern's, scale and bound shrink the comparison
    // in proportion: 7 widths against 8 are scaled to 17 * 7 / 8 = 14.875 modules, with a bound of
    // about 4.96.
    const float lengthRatio = static_cast<float>(len) / static_cast<float>(k);
    const float scale = (static_cast<float>(s) / static_cast<float>(m)) * lengthRatio;
    std::vector<float> u(measured.size());
    for (size_t i = 0; i < measured.size(); ++i) u[i] = static_cast<float>(measured[i]) / scale;
    const float bound = (static_cast<float>(m) / 3.0f) / lengthRatio;

    // A distance of -1 marks a rejected candidate, which the last loop must pass over.
    std::vector<float> distance(candidates.size(), -1.0f);
    const std::vector<int32_t>* only = nullptr;
    int32_t kept = 0;
    float best = 0.0f;
    for (size_t c = 0; c < candidates.size(); ++c) {
        const auto& cand = candidates[c];
        const size_t n = std::min(cand.size(), u.size());
        float sum = 0.0f;
        bool rejected = false;
        for (size_t i = 0; i < n; ++i) {
            sum += std::fabs(static_cast<float>(cand[i]) - u[i]);
            // The sum can only grow, so the rest of this candidate need not be compared.
            if (sum > bound) {
                rejected = true;
                break;
            }
        }
        if (rejected) continue;
        distance[c] = sum;
        if (kept == 0 || sum < best) best = sum;
        if (kept == 0) only = &cand;
        ++kept;
    }
    if (kept <= 1) return only;
    // Among the nearest (within 0.01), the first in table order.
    for (size_t c = 0; c < candidates.size(); ++c)
        if (distance[c] >= 0.0f && distance[c] - best <= 0.01f) return &candidates[c];
    return only;
}

// Counts runs of equal modules: dark, dark, light, dark gives 2, 1, 1. The widths carry no colour,
// so the patterns rely on the first one being a bar. The caller keeps the range inside the row.
std::vector<int32_t> MicroPdf417RowDecoder::ReadWidths(const BitVector& row, int32_t from, int32_t count) {
    std::vector<int32_t> widths;
    bool previous = false;
    for (int32_t i = 0; i < count; ++i) {
        const bool dark = row.Get(from + i);
        if (i == 0) {
            widths.push_back(dark ? 1 : 0);
        } else if (dark == previous) {
            ++widths.back();
        } else {
            widths.push_back(1);
        }
        previous = dark;
    }
    return widths;
}

std::optional<std::vector<int32_t>> MicroPdf417RowDecoder::DecodeRows(const BitGrid& grid,
                                                                      const MicroPdf417Candidate& candidate,
                                                                      int32_t* unread) {
    if (unread) *unread = 0;
    int64_t total = 0;
    for (int32_t entry : candidate.Layout) total += entry == 0 ? 10 : entry == 1 ? 17 : 0;
    // A layout of 0, 1, 1, 0 needs 10 + 17 + 17 + 10 = 54 modules. This equality keeps the
    // codeword reads below inside the row.
    if (total != grid.BitsPerVector()) return std::nullopt;

    std::vector<int32_t> codewords;
    for (int32_t y = 0; y < grid.VectorCount(); ++y) {
        const BitVector& row = grid.Row(y);
        int32_t j = 0;
        // Reset for each row, so that a row with an unknown address cannot borrow the cluster of
        // the row above.
        int32_t cluster = -1;
        bool first = true;
        for (int32_t entry : candidate.Layout) {
            if (first) {
                first = false;
                if (j + 10 > grid.BitsPerVector()) break;
                // The clusters 0, 3 and 6 take turns with the address: address 5 gives (4 % 3) * 3
                // = 3.
                const int32_t n = RowAddressFromWidths(ReadWidths(row, j, 10), 0);
                // An unknown row address leaves its codewords unread (0), in place.
                if (n >= 1 && n <= 52) cluster = ((n - 1) % 3) * 3;
            }
            if (entry == 1) {
                const int32_t c = cluster >= 0 ? CodewordFromWidths(ReadWidths(row, j, 17), cluster) : -1;
                if (c < 0 && unread) ++*unread;
                // The 0 holds the place, so later codewords keep their positions for the error
                // correction. A real codeword 0 looks the same; the count alone tells them apart.
                codewords.push_back(c < 0 ? 0 : c);
            }
            j += entry == 0 ? 10 : entry == 1 ? 17 : 0;
        }
    }
    return codewords;
}

// The nearest pattern is sought in the whole table and the set is asked afterwards, so a row
// address of another set is a miss and not forced onto a farther pattern.
int32_t MicroPdf417RowDecoder::RowAddressFromWidths(std::span<const int32_t> widths, int32_t set) {
    const auto& list = Pdf417SymbolTables::RowAddressPatterns();
    const auto* best = WidthPatternMatcher::FindBestMatch(widths, list.WidthLists());
    return best == nullptr ? -1 : list.FindRowAddress(*best, set);
}

int32_t MicroPdf417RowDecoder::CodewordFromWidths(std::span<const int32_t> widths, int32_t cluster) {
    const auto* list = Pdf417SymbolTables::ClusterPatterns(cluster);
    if (list == nullptr) return -1;
    const auto* best = WidthPatternMatcher::FindBestMatch(widths, list->WidthLists());
    return best == nullptr ? -1 : list->FindCodeword(*best);
}

int32_t MicroPdf417RowDecoder::EcCodewordCount(int32_t columns, int32_t rows) {
    for (const auto& entry : Pdf417SymbolTables::ColumnTable()) {
        if (entry.Columns != columns) continue;
        // Row counts and check codeword counts run in parallel: the same index means the same
        // symbol size.
        for (size_t i = 0; i < entry.RowCounts.size(); ++i)
            if (entry.RowCounts[i] == rows) return entry.EcCounts[i];
        return -1;
    }
    return -1;
}

std::optional<std::vector<int32_t>> MicroPdf417RowDecoder::RowCountsForColumns(int32_t columns) {
    for (const auto& entry : Pdf417SymbolTables::ColumnTable())
        if (entry.Columns == columns) return entry.RowCounts;
    return std::nullopt;
}

}  // namespace zelkar::recognition
