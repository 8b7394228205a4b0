// The QR Code mask penalty rules and the choice of mask.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "generation/matrix/qr_symbol_builder.hpp"
#include "symbology/qr_tables.hpp"

namespace zelkar::generation {

namespace {

using T = QrEncoderTables;

// The modules one byte each (1 dark), row by row and column by column, so
// that every rule reads a line as plain memory.
struct Cells {
    explicit Cells(int32_t n) : size(n), rows(Area(n)), columns(Area(n)) {}
    explicit Cells(const QrMatrix& m) : Cells(static_cast<int32_t>(m.size())) {
        for (int32_t r = 0; r < size; ++r) {
            const ModuleMatrix& row = m[static_cast<size_t>(r)];
            const int32_t n = std::min(size, row.get_Count());
            for (int32_t c = 0; c < n; ++c) rows[Index(r, c)] = row.Get(c) ? 1 : 0;
        }
        Transpose();
    }
    static size_t Area(int32_t n) { return static_cast<size_t>(n) * static_cast<size_t>(n); }
    size_t Index(int32_t r, int32_t c) const {
        return static_cast<size_t>(r) * static_cast<size_t>(size) + static_cast<size_t>(c);
    }
    void Transpose() {
        for (int32_t r = 0; r < size; ++r) {
            for (int32_t c = 0; c < size; ++c) columns[Index(c, r)] = rows[Index(r, c)];
        }
    }
    const uint8_t* Line(bool ofColumns, int32_t line) const {
        return (ofColumns ? columns : rows).data() + Index(line, 0);
    }
    int32_t size;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> columns;
};

// A run of 5 scores 3, each module beyond 5 one more.
int32_t RunsPenalty(const Cells& m, bool columns) {
    const int32_t size = m.size;
    int32_t penalty = 0;
    for (int32_t line = 0; line < size; ++line) {
        const uint8_t* p = m.Line(columns, line);
        int32_t run = 1;
        for (int32_t k = 1; k < size; ++k) {
            // Branch-free: the colours of masked data are close to random.
            run = run * static_cast<int32_t>(p[k] == p[k - 1]) + 1;
            penalty += static_cast<int32_t>(run >= 5) + 2 * static_cast<int32_t>(run == 5);
        }
    }
    return penalty;
}

int32_t BlocksPenalty(const Cells& m) {
    const int32_t size = m.size;
    int32_t blocks = 0;
    for (int32_t r = 0; r + 1 < size; ++r) {
        const uint8_t* a = m.Line(false, r);
        const uint8_t* b = m.Line(false, r + 1);
        for (int32_t c = 0; c + 1 < size; ++c) {
            blocks += ((a[c] ^ a[c + 1]) | (a[c] ^ b[c]) | (a[c] ^ b[c + 1])) == 0 ? 1 : 0;
        }
    }
    return 3 * blocks;
}

// 1:1:3:1:1 (dark first) with four light modules before or after it.
int32_t FinderLikePenalty(const Cells& m) {
    const int32_t size = m.size;
    constexpr uint32_t kPattern = 0b1011101;  // first module in the high bit
    int32_t penalty = 0;
    for (int32_t dir = 0; dir < 2; ++dir) {
        for (int32_t line = 0; line < size; ++line) {
            const uint8_t* p = m.Line(dir == 1, line);
            // Modules from..to (inclusive) all light; read only on a match.
            auto light = [p](int32_t from, int32_t to) {
                for (int32_t k = from; k <= to; ++k) {
                    if (p[k] != 0) return false;
                }
                return true;
            };
            uint32_t window = 0;
            for (int32_t e = 0; e < size; ++e) {
                window = ((window << 1) | p[e]) & 0x7Fu;
                const int32_t k = e - 6;  // first module of the window
                if (k < 0 || window != kPattern) continue;
                if ((k + 10 < size && light(k + 7, k + 10)) || (k >= 4 && light(k - 4, k - 1))) penalty += 40;
            }
        }
    }
    return penalty;
}

int32_t BalancePenalty(const Cells& m) {
    int64_t dark = 0;
    for (uint8_t v : m.rows) dark += v;
    const int32_t size = m.size;
    const double p = static_cast<double>(dark) / (static_cast<double>(size) * size) * 100.0 - 50.0;
    const int32_t k = static_cast<int32_t>(std::trunc(p));
    return (std::abs(k) / 5) * 10;
}

int32_t TotalPenalty(const Cells& cells) {
    return RunsPenalty(cells, false) + RunsPenalty(cells, true) + BlocksPenalty(cells) + FinderLikePenalty(cells) +
           BalancePenalty(cells);
}

}  // namespace

int32_t QrSymbolBuilder::PenaltyRuns(const QrMatrix& m, bool columns) { return RunsPenalty(Cells(m), columns); }
int32_t QrSymbolBuilder::PenaltyBlocks(const QrMatrix& m) { return BlocksPenalty(Cells(m)); }
int32_t QrSymbolBuilder::PenaltyFinderLike(const QrMatrix& m) { return FinderLikePenalty(Cells(m)); }
int32_t QrSymbolBuilder::PenaltyBalance(const QrMatrix& m) { return BalancePenalty(Cells(m)); }
int32_t QrSymbolBuilder::Penalty(const QrMatrix& m) { return TotalPenalty(Cells(m)); }

int32_t QrSymbolBuilder::BestMask(std::u16string_view bits, int32_t level, int32_t version) {
    T::CheckVersion(version);
    T::CheckLevel(level);
    const int32_t size = T::SymbolSize(version);
    // Everything but the data and the format bits is the same for every
    // mask: lay it out once, as BuildMatrix does, and note the data order.
    QrMatrix m = NewMatrix(size);
    QrMatrix a = NewMatrix(size);
    PlaceFinderPatterns(m, a);
    m[static_cast<size_t>(size - 8)].Set(8, true);
    a[static_cast<size_t>(size - 8)].Set(8, true);
    PlaceAlignmentPatterns(m, a, version);
    PlaceTimingPatterns(m, a);
    PlaceFormatInformation(m, a, level, 0);
    PlaceVersionInformation(m, a, version);
    // The data modules unmasked in place, and which modules they are.
    Cells base(m);
    std::vector<uint8_t> isData(base.rows.size());
    size_t next = 0;
    ForEachDataModule(a, [&](int32_t row, int32_t c) {
        const bool dark = next < bits.size() && bits[next] == u'1';
        if (next < bits.size()) ++next;
        base.rows[base.Index(row, c)] = dark ? 1 : 0;
        isData[base.Index(row, c)] = 1;
    });

    Cells cells(size);
    int32_t best = 0;
    int32_t bestScore = INT32_MAX;
    std::vector<uint8_t> inverts(static_cast<size_t>(size));
    for (int32_t mask = 0; mask < 8; ++mask) {
        // Every mask repeats every 12 rows and every 6 columns.
        uint8_t tile[12][6];
        for (int32_t i = 0; i < 12; ++i) {
            for (int32_t j = 0; j < 6; ++j) tile[i][j] = T::MaskInverts(mask, i, j) ? 1 : 0;
        }
        for (int32_t r = 0; r < size; ++r) {
            for (int32_t c = 0; c < size; ++c) inverts[static_cast<size_t>(c)] = tile[r % 12][c % 6];
            const size_t at = cells.Index(r, 0);
            for (size_t c = 0; c < static_cast<size_t>(size); ++c) {
                cells.rows[at + c] = base.rows[at + c] ^ (isData[at + c] & inverts[c]);
            }
        }
        const int32_t format = FormatInformation(level, mask);
        ForEachFormatModule(size, [&](int32_t k, int32_t r, int32_t c) {
            cells.rows[cells.Index(r, c)] = static_cast<uint8_t>((format >> k) & 1);
        });
        cells.Transpose();
        const int32_t score = TotalPenalty(cells);
        if (score < bestScore) {
            bestScore = score;
            best = mask;
        }
    }
    return best;
}

}  // namespace zelkar::generation
