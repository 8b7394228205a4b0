/*
 * Reads a PDF417 symbol's codewords by cutting each pixel row into cells of eight runs and letting
 * the pixel rows vote. ReadCodewords drives it: the start and stop patterns give the limits for a
 * codeword's width, the left row indicators give the symbol's shape, and BuildCellGrid uses both
 * to accept or drop cells. A cell gets its value and cluster on construction, but its row number
 * only later, from its own value for an indicator and from the indicators beside it for data. The
 * image region is shared by all steps, and the error correction level is stored before the grid is
 * built.
 */
#include "recognition/pdf417/pdf417_scan_grid.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "recognition/pdf417/pdf417_cluster_tables.hpp"
#include "recognition/pdf417/pdf417_tally.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// Widening to 64 bits first keeps the difference of two distant int32 values from overflowing.
int64_t AbsDiff(int32_t a, int32_t b) { return std::llabs(int64_t{a} - b); }

}  // namespace

// The cluster is worked out from the widths in the chosen key, not from the measured runs, so it
// fits the pattern that supplied Value. The double remainder keeps it within 0 to 8. Start and Row
// are left for the caller to set.
Pdf417CodewordCell::Pdf417CodewordCell(const std::array<int32_t, 8>& runs) : Runs(runs) {
    const int32_t key = Pdf417BucketPattern::Key(Runs);
    Value = Pdf417ClusterTables::FindAnyCluster(key);
    const auto w = Pdf417BucketPattern::WidthsOf(key);
    Cluster = ((w[0] + w[4] - w[2] - w[6] + 9) % 9 + 9) % 9;
}

int64_t Pdf417CodewordCell::Width() const {
    int64_t w = 0;
    for (int32_t r : Runs) w += r;
    return w;
}

// A codeword's quotient by 30 counts groups of three rows and the cluster gives the place in the
// group: value 95 in cluster 6 is row 3 * 3 + 2 = 11.
int32_t Pdf417CodewordCell::ComputeRow() const { return (Value / 30) * 3 + Cluster / 3; }

// Allows one percent and one pixel beyond each limit: for 34 and 40 pixels, widths from 32 to 41
// pass.
bool Pdf417CodewordCell::WidthWithin(int64_t minimum, int64_t maximum) const {
    const int64_t w = Width();
    return static_cast<int64_t>(static_cast<double>(minimum) * 0.99) - 1 <= w &&
           w <= static_cast<int64_t>(static_cast<double>(maximum) * 1.01) + 1;
}

// Row must be set first, as it decides which fact the codeword carries. For 11 rows (base 10,
// remainder 1) at level 2, a left cell matches with c = 3 in row 0 and c = 7 in row 1. On the
// right side the three facts are shifted by one row.
bool Pdf417CodewordCell::MatchesIndicator(const Pdf417SymbolInfo& info, bool rightSide) const {
    const int32_t c = Value % 30;
    const int32_t k = rightSide ? (Row + 2) % 3 : Row % 3;
    switch (k) {
        case 0: return 3 * c + 1 == info.RowsBase;
        case 1: return c / 3 == info.EcLevel && c % 3 == info.RowsRemainder;
        case 2: return c + 1 == info.Columns;
        default: return false;
    }
}

std::array<int32_t, 8> Pdf417BucketPattern::ModuleWidths(std::span<const int32_t> runs) {
    std::array<int32_t, 8> widths{};
    int64_t total = 0;
    for (size_t k = 0; k < runs.size() && k < 8; ++k) total += runs[k];
    size_t i = 0;
    int64_t endBefore = 0;
    for (int64_t j = 0; j < 17; ++j) {
        // The middle of module j when the total is cut into 17 equal parts; the module counts for
        // the run that covers it. With a total of 34 the centres are 1, 3, 5 and so on, so a first
        // run of 4 pixels gets two modules and a following run of 2 gets one.
        const double centre = static_cast<double>(j * total) / 17.0 + static_cast<double>(total) / 34.0;
        const int64_t run = i < runs.size() ? runs[i] : 0;
        // At most one run is passed per module, so a run that is reached gets at least one module.
        // The eighth run takes whatever is left, and the widths add up to 17.
        if (static_cast<double>(endBefore + run) < centre && i + 1 < widths.size()) {
            endBefore += run;
            ++i;
        }
        ++widths[i];
    }
    return widths;
}

int32_t Pdf417BucketPattern::KeyOf(std::span<const int32_t> widths) { return Pdf417WidthKey::FromWidths(widths); }

// Splits the key into decimal digits, the last one going to w[7]: 51111125 gives 5 1 1 1 1 1 2 5.
// The key is widened before its sign changes, since the smallest int32 has no positive
// counterpart.
std::array<int32_t, 8> Pdf417BucketPattern::WidthsOf(int32_t key) {
    std::array<int32_t, 8> w{};
    int64_t k = key < 0 ? -int64_t{key} : key;
    for (int i = 7; i >= 0; --i, k /= 10) w[static_cast<size_t>(i)] = static_cast<int32_t>(k % 10);
    return w;
}

// The fallback compares the measured runs again rather than the rounded widths, so what rounding
// lost can still count.
int32_t Pdf417BucketPattern::Key(std::span<const int32_t> runs) {
    const auto widths = ModuleWidths(runs);
    const int32_t k = KeyOf(widths);
    if (Pdf417ClusterTables::FindAnyCluster(k) >= 0) return k;
    return Pdf417ClusterTables::ClosestPattern(runs);
}

// A stop pattern has 18 modules and a codeword 17, hence the factor: a stop pattern 36 pixels wide
// stands for a codeword of 34. The narrowest of the top and bottom edges of both patterns counts.
int64_t Pdf417ScanGrid::MinCodewordWidth(const Pdf417PatternVertices& start, const Pdf417PatternVertices& stop) {
    const int64_t s = std::min(AbsDiff(start[0].X, start[1].X), AbsDiff(start[3].X, start[2].X));
    const int64_t t = std::min(AbsDiff(stop[0].X, stop[1].X), AbsDiff(stop[3].X, stop[2].X));
    return std::min(s, t * 17 / 18);
}

int64_t Pdf417ScanGrid::MaxCodewordWidth(const Pdf417PatternVertices& start, const Pdf417PatternVertices& stop) {
    const int64_t s = std::max(AbsDiff(start[0].X, start[1].X), AbsDiff(start[3].X, start[2].X));
    const int64_t t = std::max(AbsDiff(stop[0].X, stop[1].X), AbsDiff(stop[3].X, stop[2].X));
    return std::max(s, t * 17 / 18);
}

// Start is the sum of the runs before the chosen bar, so it counts from the beginning of the line
// like offset. When fewer than eight runs are left, the others stay 0.
Pdf417CodewordCell Pdf417ScanGrid::MakeCell(std::span<const int32_t> runs, int64_t offset) {
    const size_t i = static_cast<size_t>(Pdf417ModuleCounter::BarIndexAt(runs, offset));
    std::array<int32_t, 8> cellRuns{};
    int64_t start = 0;
    for (size_t k = 0; k < i && k < runs.size(); ++k) start += runs[k];
    for (size_t k = 0; k < 8 && i + k < runs.size(); ++k) cellRuns[k] = runs[i + k];
    Pdf417CodewordCell cell(cellRuns);
    cell.Start = start;
    return cell;
}

// Reads the codeword just after the start pattern in every pixel row and lets its row number
// modulo 3 decide what it votes on. Value 37 in cluster 0 is row 3 with c = 7, a vote for a row
// base of 3 * 7 + 1 = 22.
Pdf417SymbolInfo Pdf417ScanGrid::ReadSymbolInfo(const Pdf417PatternVertices& start) {
    Pdf417Tally rowsBase, level, remainder, columns;
    const int32_t t = image_.GetOtsuThreshold();
    for (int64_t r = start[0].Y; r < start[2].Y; ++r) {
        const auto y = static_cast<int32_t>(top_ + r);
        const auto runs = image_.RunLengthsAlongLine({left_, y}, {left_ + width_, y}, t);
        Pdf417CodewordCell cell = MakeCell(runs, start[1].X);
        if (cell.Value == 0) continue;
        const int32_t row = cell.ComputeRow();
        const int32_t c = cell.Value % 30;
        switch (row % 3) {
            case 0: rowsBase.Count(3 * c + 1); break;
            case 1:
                level.Count(c / 3);
                remainder.Count(c % 3);
                break;
            case 2: columns.Count(c + 1); break;
            default: break;
        }
    }
    return Pdf417SymbolInfo(columns.Winner(0), level.Winner(0), rowsBase.Winner(0), remainder.Winner(0));
}

std::vector<int32_t> Pdf417ScanGrid::BuildCellGrid(const Pdf417PatternVertices& start,
                                                   const Pdf417PatternVertices& stop, int64_t minimum,
                                                   int64_t maximum, const Pdf417SymbolInfo& info) {
    const int32_t columns = info.Columns, rows = info.Rows;
    const int32_t t = image_.GetOtsuThreshold();
    const int64_t firstRow = start[0].Y, lastRow = start[2].Y;
    // Must come before the cast below, which would turn a negative height into a huge size.
    if (lastRow < firstRow) throw IndexOutOfRangeException();
    const auto pixelRows = static_cast<size_t>(lastRow - firstRow);
    std::vector<std::vector<int32_t>> rowRuns(pixelRows);
    for (size_t p = 0; p < pixelRows; ++p) {
        const auto y = static_cast<int32_t>(top_ + firstRow + static_cast<int64_t>(p));
        // The line begins where the start pattern ends, so offset 0 is the left indicator and cell
        // positions count from there.
        rowRuns[p] = image_.RunLengthsAlongLine({left_ + start[1].X, y}, {left_ + stop[0].X, y}, t);
    }
    const auto symbolColumns = static_cast<size_t>(std::max(columns, 0) + 2);
    std::vector<std::vector<std::optional<Pdf417CodewordCell>>> cells(
        symbolColumns, std::vector<std::optional<Pdf417CodewordCell>>(pixelRows));
    const int64_t average = (minimum + maximum) / 2;
    // Columns form the outer loop because each cell is placed from the cells already found to its
    // left in the same pixel row.
    for (size_t k = 0; k < symbolColumns; ++k) {
        for (size_t p = 0; p < pixelRows; ++p) {
            if (rowRuns[p].empty()) continue;
            int64_t expected = 0;
            if (k > 0) {
                size_t j = k;
                while (j > 0 && !cells[j - 1][p]) --j;
                const int64_t empty = static_cast<int64_t>(k - j);
                // If the nearest cell to the left ends at 120, one column between is empty and the
                // average is 34, this cell is expected at 154. Measuring from the last cell found
                // keeps placing errors from adding up along the row.
                expected = (j > 0 ? cells[j - 1][p]->Start + cells[j - 1][p]->Width() : 0) + average * empty;
            }
            Pdf417CodewordCell cell = MakeCell(rowRuns[p], expected);
            if (!cell.WidthWithin(minimum, maximum)) continue;
            if (k == 0 || k == symbolColumns - 1) {
                cell.Row = cell.ComputeRow();
                // An indicator that contradicts the voted shape is dropped, so a misread one
                // cannot give its row number to the data cells.
                if (!cell.MatchesIndicator(info, k != 0)) continue;
            }
            cells[k][p] = cell;
        }
    }
    for (size_t p = 0; p < pixelRows; ++p) {
        for (size_t k = 1; k + 1 < symbolColumns; ++k) {
            auto& cell = cells[k][p];
            if (!cell) continue;
            cell->Row = -1;
            for (const auto* indicator : {&cells.front()[p], &cells.back()[p]}) {
                if (!*indicator) continue;
                const int32_t row = (*indicator)->Row;
                // Row 7 calls for cluster (7 % 3) * 3 = 3, and a data cell of another cluster gets
                // -1 and no vote. When both indicators are present, the right one comes last and
                // decides.
                cell->Row = cell->Cluster == (row % 3) * 3 ? row : -1;
            }
        }
    }
    // The lists point into cells, which must not change from here until the winners are taken.
    std::vector<std::vector<const Pdf417CodewordCell*>> votes(symbolColumns * static_cast<size_t>(std::max(rows, 0)));
    for (size_t k = 0; k < symbolColumns; ++k)
        for (size_t p = 0; p < pixelRows; ++p) {
            const auto& cell = cells[k][p];
            // A cell without runs has no codeword and never votes.
            if (cell && cell->Value >= 0 && cell->Row >= 0 && cell->Row < rows)
                votes[k + symbolColumns * static_cast<size_t>(cell->Row)].push_back(&*cell);
        }
    std::vector<int32_t> matrix;
    matrix.reserve(static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0)));
    // Leaves out the two indicator columns and writes row by row, so codeword k of row r stands at
    // r * columns + k. A position without a winner holds 0.
    for (int32_t r = 0; r < rows; ++r)
        for (size_t k = 1; k + 1 < symbolColumns; ++k) {
            const auto winner = Pdf417ModuleCounter::MostFrequentValue(votes[k + symbolColumns * static_cast<size_t>(r)]);
            matrix.push_back(winner ? winner->second : 0);
        }
    return matrix;
}

std::vector<int32_t> Pdf417ScanGrid::ReadCodewords() {
    Pdf417StartStopFinder finder(image_, left_, top_, width_, height_);
    const auto [start, stop] = finder.FindRows();
    const int64_t minimum = MinCodewordWidth(start, stop);
    const int64_t maximum = MaxCodewordWidth(start, stop);
    const Pdf417SymbolInfo info = ReadSymbolInfo(start);
    ecLevel_ = info.EcLevel;
    return BuildCellGrid(start, stop, minimum, maximum, info);
}

}  // namespace zelkar::recognition
