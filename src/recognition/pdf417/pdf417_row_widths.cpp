// Run-length rows of a PDF417 candidate in modules: widths normalised to
// 17-module characters, characters decoded by their cluster, the symbol's
// shape estimated from the row indicators and codewords voted into a grid.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "recognition/pdf417/pdf417_cluster_tables.hpp"
#include "recognition/pdf417/pdf417_row_reader.hpp"
#include "recognition/pdf417/pdf417_tally.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {


// Accepts two lists of equal length when no width differs by more than one module and the
// differences add up to at most 2. So 7 1 1 3 1 1 2 1 still matches 7 1 1 3 1 1 1 2, while a third
// width off by one fails. Two empty lists do not match.
bool Pdf417RowReader::PatternsClose(std::span<const int32_t> a, std::span<const int32_t> b) {
    if (a.size() != b.size() || a.empty()) return false;
    int64_t sum = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        const int64_t d = std::llabs(int64_t{a[k]} - b[k]);
        if (d > 1) return false;
        sum += d;
    }
    return sum < 3;
}

// Works from left to right, and a rounded width adjusts the one after it, so the result depends on
// the direction. Returns -1 when every width was settled, otherwise the index of the first
// ambiguous one. In that case only the entries before the index are module counts; the rest are
// still undivided widths.
int32_t Pdf417RowReader::NormaliseWidthsInto(std::span<const int32_t> widths, bool detectAmbiguous,
                                             std::span<int32_t> modules) const {
    const size_t n = widths.size();
    if (modules.size() < n) throw IndexOutOfRangeException();
    // A codeword's widths stay on the stack; longer lists take the heap.
    std::array<float, 16> local;
    std::vector<float> heap;
    float* v = local.data();
    if (n > local.size()) {
        heap.resize(n);
        v = heap.data();
    }
    for (size_t j = 0; j < n; ++j) v[j] = static_cast<float>(widths[j]);
    const auto truncate = [&] {
        for (size_t j = 0; j < n; ++j) modules[j] = static_cast<int32_t>(v[j]);
    };
    float mw = ModuleWidth;
    if (CodewordModuleWidths && n == 8) {
        // In perspective the modules narrow along the row: each codeword's 17 modules set its own width.
        float sum = 0;
        for (size_t j = 0; j < n; ++j) sum += v[j];
        // A codeword 34 pixels wide gives 34 / 17 = 2 pixels a module, whatever ModuleWidth says.
        // Widths that sum to 0 keep ModuleWidth, since the sum would make a zero divisor.
        if (sum > 0) mw = sum / 17.0f;
    }
    for (size_t j = 0; j < n; ++j) {
        const float f = v[j] / mw;
        const float g = std::trunc(f);
        const float r = f - g;
        if (std::abs(r) <= 0.01f) {
            v[j] = g;
        } else if (j < n - 1 && detectAmbiguous && r > 0.4f && r < 0.6f) {
            // A width of 5 pixels at 2 pixels a module is 2.5 modules and could be 2 or 3, so the
            // pass stops and leaves the choice to the caller. The last width is never reported as
            // ambiguous.
            truncate();
            return static_cast<int32_t>(j);
        } else if (j < n - 1 && r < 0.5f) {
            // A bar or space is at least one module wide, so a very narrow run becomes 1 and not
            // 0.
            v[j] = std::max(g, 1.0f);
            v[j + 1] += r;
        } else if (j < n - 1) {
            v[j] = g + 1;
            v[j + 1] -= 1 - r;
        } else {
            v[j] = std::max(g, 1.0f);
            if (n == 8) {
                float sum = 0;
                for (size_t k = 0; k < n; ++k) sum += v[k];
                v[j] += 17.0f - sum;  // the last width takes up the difference to 17
            }
        }
    }
    truncate();
    return -1;
}

// The second member is the index returned by NormaliseWidthsInto, so the modules are complete only
// when it is -1.
std::pair<std::vector<int32_t>, int32_t> Pdf417RowReader::NormaliseWidths(std::span<const int32_t> widths,
                                                                          bool detectAmbiguous) const {
    std::vector<int32_t> modules(widths.size());
    const int32_t ambiguous = NormaliseWidthsInto(widths, detectAmbiguous, modules);
    return {std::move(modules), ambiguous};
}

// Takes the left-to-right pass if it meets no ambiguous width, then the right-to-left pass on the
// same terms. If both stop, it joins their settled ends around the doubtful middle, or falls back
// to plain rounding.
void Pdf417RowReader::NormaliseCodewordInto(std::span<const int32_t> widths, std::span<int32_t, 8> result) const {
    if (widths.size() != 8) throw IndexOutOfRangeException();
    std::array<int32_t, 8> f;
    const int32_t i = NormaliseWidthsInto(widths, true, f);
    if (i == -1) {
        std::copy(f.begin(), f.end(), result.begin());
        return;
    }
    std::array<int32_t, 8> reversed, b;
    std::reverse_copy(widths.begin(), widths.end(), reversed.begin());
    const int32_t k = NormaliseWidthsInto(reversed, true, b);
    if (k == -1) {
        std::reverse_copy(b.begin(), b.end(), result.begin());
        return;
    }
    // An ambiguous index lies below the last: i in 0 .. 6, j in 2 .. 8.
    const int32_t j = 8 - k;
    // The right-to-left pass stopped at position 7 - k, and j is the position after it. With i = 3
    // and k = 4, j is 4: both passes stopped at width 3 and their settled ends can be joined. When
    // the stops lie further apart, one pass that rounds halves up settles the whole codeword.
    if (j < i || (j != i && j != i + 1)) {
        NormaliseWidthsInto(widths, false, result);
        return;
    }
    std::fill(result.begin(), result.end(), 0);
    for (int32_t m = 0; m < i; ++m) result[static_cast<size_t>(m)] = f[static_cast<size_t>(m)];
    // b runs backwards, so position m is read at 7 - m. With j = 4, positions 5, 6 and 7 come from
    // b[2], b[1] and b[0], all settled before the stop at k = 4.
    for (int32_t m = j + 1; m <= 7; ++m) result[static_cast<size_t>(m)] = b[static_cast<size_t>(7 - m)];
    // j is i or i + 1, at most 7: the middle lies inside the widths.
    const auto middle = widths.subspan(static_cast<size_t>(i), static_cast<size_t>(j - i + 1));
    std::array<int32_t, 8> mid;
    // Only one or two widths are passed, so this call divides by ModuleWidth and does not force a
    // sum of 17. The correction on width i below does that for the whole codeword.
    NormaliseWidthsInto(middle, false, mid);
    for (size_t t = 0; t < middle.size() && static_cast<size_t>(i) + t < 8; ++t) result[static_cast<size_t>(i) + t] = mid[t];
    int64_t sum = 0;
    for (int32_t x : result) sum += x;
    result[static_cast<size_t>(i)] = static_cast<int32_t>(result[static_cast<size_t>(i)] + (17 - sum));
}

// A list that is not eight long comes back unchanged, where NormaliseCodewordInto would throw.
std::vector<int32_t> Pdf417RowReader::NormaliseCodewordWidths(std::span<const int32_t> widths) const {
    if (widths.size() != 8) return std::vector<int32_t>(widths.begin(), widths.end());
    std::vector<int32_t> modules(8);
    NormaliseCodewordInto(widths, std::span<int32_t, 8>(modules.data(), 8));
    return modules;
}

// The cluster comes from the four bars at even positions: 5 1 1 1 1 1 2 5 gives 5 - 1 + 1 - 2 + 9
// = 12, and 12 % 9 = 3. Widths that match no codeword of that cluster give nullopt.
std::optional<Pdf417Character> Pdf417RowReader::DecodeCodeword(std::span<const int32_t> m) {
    if (m.size() < 7) throw IndexOutOfRangeException();
    const int32_t m6 = m[6];
    const int32_t cluster = (m[0] - m[2] + m[4] - m6 + 9) % 9;
    const int32_t codeword = Pdf417ClusterTables::FindCodeword(Pdf417WidthKey::FromWidths(m), cluster);
    if (codeword < 0) return std::nullopt;
    return Pdf417Character{codeword, cluster};
}

// Expects the lines in order from top to bottom. Neighbouring lines with the same cluster count as
// one symbol row, and the first of them supplies the codeword.
std::vector<std::pair<int32_t, int32_t>> Pdf417RowReader::IndicatorSequence(
    const std::vector<std::vector<int32_t>>& lines, bool left) {
    std::vector<std::pair<int32_t, int32_t>> s;
    for (const auto& line : lines) {
        if (line.size() < 8) throw IndexOutOfRangeException();
        const auto part = left ? std::span<const int32_t>(line).first(8) : std::span<const int32_t>(line).last(8);
        const auto ch = DecodeCodeword(part);
        if (!ch || ch->Codeword < 0) continue;
        if (!s.empty() && s.back().first == ch->Cluster) continue;
        s.emplace_back(ch->Cluster, ch->Codeword);
    }
    std::vector<std::pair<int32_t, int32_t>> kept;
    int32_t expected = 0;
    for (const auto& e : s) {
        // Keeps the cycle 0, 3, 6, 0 so that an entry's index modulo 3 tells its cluster. Clusters
        // 0, 6, 0, 3 leave only 0 and 3, so an index can lag behind the true row number.
        if (e.first != expected) continue;
        kept.push_back(e);
        expected = expected == 6 ? 0 : expected + 3;
    }
    return kept;
}

std::optional<Pdf417SymbolShape> Pdf417RowReader::EstimateSymbolShape(const std::vector<std::vector<int32_t>>& lines) {
    std::vector<Pdf417SymbolShape> estimates;
    const auto estimate = [&](int32_t i, int32_t r, int32_t l, int32_t c) {
        int32_t g = i;
        int32_t columns = c - 30 * ((i + 2) / 3) + 1;
        // More than 15 columns may mean that rows were missed and the triple belongs to a later
        // group of three rows. With i = 0 and c = 34, 35 columns become 5 and g becomes 3. With c
        // = 19 the next step gives -10, so 20 columns and the first group are restored.
        while (columns > 15) {
            g += 3;
            columns = c - 30 * ((g + 2) / 3) + 1;
            if (columns <= 0) {
                columns = c - 30 * ((i + 2) / 3) + 1;
                g = i;
                break;
            }
        }
        const int32_t base = r - 30 * (g / 3);
        int32_t rows = -1, level = -1;
        // The row indicator narrows the row count to three candidates, and the level indicator's
        // remainder by 3 picks one. For r = 3 and l = 7 in the first group, n = 10 leaves 7, while
        // n = 11 leaves 6: 11 rows, level 2.
        for (int32_t n = 3 * base + 1; n <= 3 * base + 3; ++n) {
            const int32_t d = l - 30 * ((g + 1) / 3) - ((n - 1) % 3);
            if (d % 3 == 0) {
                rows = n;
                level = d / 3;
                break;
            }
        }
        if (rows >= 3 && rows <= 90 && columns >= 1 && columns <= 30 && level >= 0 && level <= 8)
            estimates.push_back({rows, columns, level});
    };
    const auto leftSide = IndicatorSequence(lines, true);
    for (size_t i = 0; i + 2 < leftSide.size(); i += 3)
        estimate(static_cast<int32_t>(i), leftSide[i].second, leftSide[i + 1].second, leftSide[i + 2].second);
    const auto rightSide = IndicatorSequence(lines, false);
    // The right indicators carry the same three facts in another order: columns first, then rows,
    // then level.
    for (size_t i = 0; i + 2 < rightSide.size(); i += 3)
        estimate(static_cast<int32_t>(i), rightSide[i + 1].second, rightSide[i + 2].second, rightSide[i].second);
    if (estimates.empty()) return std::nullopt;

    Pdf417SymbolShape shape = estimates.front();
    size_t bestCount = 0;
    for (const auto& e : estimates) {
        const auto n = static_cast<size_t>(
            std::count_if(estimates.begin(), estimates.end(), [&](const Pdf417SymbolShape& x) { return x.Rows == e.Rows; }));
        // The most frequent row count wins, and on a tie the one met first. Columns and level take
        // the smallest estimate instead.
        if (n > bestCount) {
            bestCount = n;
            shape.Rows = e.Rows;
        }
    }
    for (const auto& e : estimates) {
        shape.Columns = std::min(shape.Columns, e.Columns);
        shape.Level = std::min(shape.Level, e.Level);
    }
    return shape;
}

std::vector<int32_t> Pdf417RowReader::FillCodewordGrid(const std::vector<std::vector<int32_t>>& lines, int32_t columns,
                                                       int32_t rows) {
    const auto w = static_cast<size_t>(std::max(columns, 0));
    const auto h = static_cast<size_t>(std::max(rows, 0));
    std::vector<Pdf417Tally> cells(w * h);
    for (const auto& line : lines) {
        if (line.size() < 8) continue;
        const std::span<const int32_t> all(line);
        const auto leftChar = DecodeCodeword(all.first(8));
        const auto rightChar = DecodeCodeword(all.last(8));
        if (!leftChar || !rightChar) continue;
        const int32_t rowL = 3 * (leftChar->Codeword / 30) + leftChar->Cluster / 3;
        const int32_t rowR = 3 * (rightChar->Codeword / 30) + rightChar->Cluster / 3;
        // The division is whole, so rows 8 and 3 pass (2) and rows 9 and 3 do not (3). Row 0 on
        // either side skips the test, which also avoids dividing by zero.
        if (rowL != 0 && rowR != 0 && (rowL / rowR > 2 || rowR / rowL > 2)) continue;
        if (line.size() < 24 || line.size() % 8 != 0) continue;
        const auto data = all.subspan(8, line.size() - 16);
        const int32_t lo = std::min(leftChar->Cluster, rightChar->Cluster);
        const int32_t hi = std::max(leftChar->Cluster, rightChar->Cluster);
        for (size_t o = 0; o + 8 <= data.size(); o += 8) {
            const auto ch = DecodeCodeword(data.subspan(o, 8));
            if (!ch) continue;
            int32_t row;
            if (ch->Cluster == leftChar->Cluster) {
                row = rowL;
            } else if (ch->Cluster == rightChar->Cluster) {
                row = rowR;
            } else if (ch->Cluster > lo && ch->Cluster < hi) {
                // A tilted line can cross a row between those of its two ends. With row 3 (cluster
                // 0) on the left and row 5 (cluster 6) on the right, a codeword of cluster 3 goes
                // to row 4.
                row = (rowL + rowR) / 2;
            } else {
                continue;
            }
            const size_t column = o / 8;
            if (column >= w || row < 0 || static_cast<size_t>(row) >= h) continue;
            cells[column + static_cast<size_t>(row) * w].Count(ch->Codeword);
        }
    }
    std::vector<int32_t> values(w * h, 0);
    for (size_t i = 0; i < cells.size(); ++i) values[i] = std::max(cells[i].Winner(-1), 0);
    return values;
}

}  // namespace zelkar::recognition
