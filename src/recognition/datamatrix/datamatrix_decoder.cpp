/*
 * Turns a sampled module grid into codewords and text. DecodeCodewords runs the chain: the border
 * patterns are checked, the data regions joined into one mapping matrix, the codewords read in
 * placement order, dealt into blocks, corrected and put back in symbol order; Decode then turns
 * them into text. The size found by CheckSymbol drives the later steps, so they rely on the grid
 * having exactly those dimensions. A failed step gives an empty optional rather than a partial
 * result.
 */
#include "recognition/datamatrix/datamatrix_decoder.hpp"

#include <exception>

#include "symbology/galois_field.hpp"
#include "recognition/core/reed_solomon_decoder.hpp"
#include "recognition/datamatrix/datamatrix_encodation_decoder.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Placement read-out of the mapping matrix (the inverse of the ECC 200
// module placement of ISO/IEC 16022).
class PlacementReader {
public:
    PlacementReader(const BitGrid& mapping, int32_t total)
        : mapping_(mapping),
          nrow_(mapping.VectorCount()),
          ncol_(mapping.BitsPerVector()),
          read_(static_cast<size_t>(nrow_) * static_cast<size_t>(ncol_), 0),
          codewords_(static_cast<size_t>(total), 0) {}

    // Sweeps the matrix in diagonals, alternately up-right and down-left, reading one codeword per
    // anchor cell. On an 8 x 8 matrix the anchors are (4,0), (2,2), (0,4), then (1,7), (3,5),
    // (5,3), (7,1), then (6,6): 8 codewords for 64 modules. Call it once per reader, since it
    // moves the codewords out and leaves the read marks set.
    std::vector<uint8_t> Run() {
        int32_t row = 4;
        int32_t col = 0;
        bool corner1 = false, corner2 = false, corner3 = false, corner4 = false;
        do {
            // The corner shapes replace the normal one at certain anchors, depending on the matrix
            // size. They must be tested before the sweep, which would otherwise read those cells
            // in the normal shape.
            if (row == nrow_ && col == 0 && !corner1) {
                Put(Corner1());
                corner1 = true;
            } else if (row == nrow_ - 2 && col == 0 && ncol_ % 4 != 0 && !corner2) {
                Put(Corner2());
                corner2 = true;
            } else if (row == nrow_ + 4 && col == 2 && ncol_ % 8 == 0 && !corner4) {
                Put(Corner4());
                corner4 = true;
            } else if (row == nrow_ - 2 && col == 0 && ncol_ % 8 == 4 && !corner3) {
                Put(Corner3());
                corner3 = true;
            } else {
                do {
                    // Anchors outside the matrix are stepped over but still count as moves, so the
                    // diagonal keeps its course.
                    if (row < nrow_ && col >= 0 && !IsRead(row, col)) Put(Utah(row, col));
                    row -= 2;
                    col += 2;
                } while (row >= 0 && col < ncol_);
                row += 1;
                col += 3;
                do {
                    if (row >= 0 && col < ncol_ && !IsRead(row, col)) Put(Utah(row, col));
                    row += 2;
                    col -= 2;
                } while (row < nrow_ && col >= 0);
                row += 3;
                col += 1;
                // In a do-while loop this jumps to the loop condition, skipping the step below,
                // which is meant for the corner cases alone.
                continue;
            }
            row -= 2;
            col += 2;
        } while (row < nrow_ || col < ncol_);
        return std::move(codewords_);
    }

private:
    // Reads one module and marks it as read. A cell above or left of the matrix wraps to the
    // opposite side with a shift that depends on the size: with 10 rows the shift is 4 - 14 % 8 =
    // -2, so (-1, 5) becomes (9, 3). The row goes first because its wrap also changes the column
    // that is tested next.
    int32_t Module(int32_t row, int32_t col) {
        if (row < 0) {
            row += nrow_;
            col += 4 - ((nrow_ + 4) % 8);
        }
        if (col < 0) {
            col += ncol_;
            row += 4 - ((ncol_ + 4) % 8);
        }
        if (row < 0 || row >= nrow_ || col < 0 || col >= ncol_) throw IndexOutOfRangeException();
        read_[static_cast<size_t>(row) * static_cast<size_t>(ncol_) + static_cast<size_t>(col)] = 1;
        return mapping_.Get(col, row) ? 1 : 0;
    }
    // Cells outside the matrix count as read.
    bool IsRead(int32_t row, int32_t col) const {
        if (row < 0 || row >= nrow_ || col < 0 || col >= ncol_) return true;
        return read_[static_cast<size_t>(row) * static_cast<size_t>(ncol_) + static_cast<size_t>(col)] != 0;
    }
    int32_t Bits(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
        int32_t v = 0;
        // The first cell listed ends up as the highest bit, so the order of the cells in the
        // shapes below matters.
        for (const auto& [r, c] : cells) v = (v << 1) | Module(r, c);
        return v;
    }
    // Codewords are stored in reading order; places that no read reaches keep their initial 0.
    void Put(int32_t codeword) { CheckedAt(codewords_, index_++) = static_cast<uint8_t>(codeword); }

    // The anchor (r, c) is the lower right cell of the shape and supplies the lowest bit.
    int32_t Utah(int32_t r, int32_t c) {
        return Bits({{r - 2, c - 2}, {r - 2, c - 1}, {r - 1, c - 2}, {r - 1, c - 1}, {r - 1, c}, {r, c - 2}, {r, c - 1}, {r, c}});
    }
    int32_t Corner1() {
        return Bits({{nrow_ - 1, 0}, {nrow_ - 1, 1}, {nrow_ - 1, 2}, {0, ncol_ - 2}, {0, ncol_ - 1}, {1, ncol_ - 1},
                     {2, ncol_ - 1}, {3, ncol_ - 1}});
    }
    int32_t Corner2() {
        return Bits({{nrow_ - 3, 0}, {nrow_ - 2, 0}, {nrow_ - 1, 0}, {0, ncol_ - 4}, {0, ncol_ - 3}, {0, ncol_ - 2},
                     {0, ncol_ - 1}, {1, ncol_ - 1}});
    }
    int32_t Corner3() {
        return Bits({{nrow_ - 3, 0}, {nrow_ - 2, 0}, {nrow_ - 1, 0}, {0, ncol_ - 2}, {0, ncol_ - 1}, {1, ncol_ - 1},
                     {2, ncol_ - 1}, {3, ncol_ - 1}});
    }
    int32_t Corner4() {
        return Bits({{nrow_ - 1, 0}, {nrow_ - 1, ncol_ - 1}, {0, ncol_ - 3}, {0, ncol_ - 2}, {0, ncol_ - 1},
                     {1, ncol_ - 3}, {1, ncol_ - 2}, {1, ncol_ - 1}});
    }

    const BitGrid& mapping_;
    int32_t nrow_;
    int32_t ncol_;
    std::vector<uint8_t> read_;
    std::vector<uint8_t> codewords_;
    int32_t index_ = 0;
};

bool InBand(float ratio, float low, float high) { return ratio >= low && ratio <= high; }

}  // namespace

// Get takes the column first, then the row. Counts dark modules on the four borders: a and b on
// the solid left and bottom sides, c and d on the alternating right and top sides, e and f those
// of c and d at the positions where a dark module belongs.
std::optional<DataMatrixSymbolSize> DataMatrixDecoder::CheckSymbol(const BitGrid& grid) {
    const int32_t h = grid.VectorCount();
    const int32_t w = grid.BitsPerVector();
    auto size = DataMatrixSymbolSize::Lookup(h, w);
    if (!size) return std::nullopt;
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    for (int32_t r = 0; r < h; ++r) {
        if (grid.Get(0, r)) ++a;
        if (grid.Get(w - 1, r)) {
            ++c;
            if (r % 2 == 1) ++e;
        }
    }
    for (int32_t col = 0; col < w; ++col) {
        if (grid.Get(col, h - 1)) ++b;
        if (grid.Get(col, 0)) {
            ++d;
            if (col % 2 == 0) ++f;
        }
    }
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // The solid sides may miss some modules: on a side of 10, 7 dark ones are enough.
    if (static_cast<float>(b) / fw < 0.7f || static_cast<float>(a) / fh < 0.7f) return std::nullopt;
    if (!InBand(static_cast<float>(d) / fw, 0.42f, 0.58f) || !InBand(static_cast<float>(c) / fh, 0.42f, 0.58f))
        return std::nullopt;
    // The totals alone would accept a pattern shifted by one module, which has c / h = 0.5 but e =
    // 0. This share alone would accept a fully dark side, which the total rejects. On a side of 10
    // both counts must be exactly 5.
    if (!InBand(static_cast<float>(e) / fh, 0.42f, 0.58f) || !InBand(static_cast<float>(f) / fw, 0.42f, 0.58f))
        return std::nullopt;
    return size;
}

BitGrid DataMatrixDecoder::ExtractDataRegions(const BitGrid& grid, const DataMatrixSymbolSize& size) {
    const int32_t rr = size.Row().RegionRows;
    const int32_t rc = size.Row().RegionColumns;
    const int32_t v = size.VerticalRegions();
    const int32_t hz = size.HorizontalRegions();
    BitGrid mapping(rc * hz, rr * v);
    for (int32_t i = 0; i < v; ++i) {
        for (int32_t j = 0; j < hz; ++j) {
            for (int32_t k = 0; k < rr; ++k) {
                for (int32_t l = 0; l < rc; ++l) {
                    // Each region has a border one module wide on every side, hence the stride of
                    // + 2 and the offset of + 1. With 14-column regions, the first data column of
                    // the second region is grid column 17 and mapping column 14.
                    if (grid.Get(j * (rc + 2) + l + 1, i * (rr + 2) + k + 1)) mapping.Set(rc * j + l, rr * i + k, true);
                }
            }
        }
    }
    return mapping;
}

std::vector<uint8_t> DataMatrixDecoder::ReadCodewords(const BitGrid& mapping, int32_t total) {
    return PlacementReader(mapping, total).Run();
}

std::optional<std::vector<uint8_t>> DataMatrixDecoder::CorrectErrors(const std::vector<uint8_t>& block, int32_t ecCount) {
    // One decoder is built on first use and shared by later calls.
    static const ReedSolomonDecoder decoder(GaloisField::DataMatrix());
    const std::vector<int32_t> received(block.begin(), block.end());
    const auto corrected = decoder.TryDecode(received, ecCount);
    if (!corrected) return std::nullopt;
    std::vector<uint8_t> out(corrected->size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>((*corrected)[i]);
    return out;
}

std::vector<std::vector<uint8_t>> DataMatrixDecoder::SplitBlocks(const std::vector<uint8_t>& codewords,
                                                                const DataMatrixSymbolSize& size, bool continued) {
    const size_t blocks = static_cast<size_t>(size.BlockCount());
    const size_t ec = static_cast<size_t>(size.Row().EcPerBlock);
    const size_t data = static_cast<size_t>(size.DataCodewords());
    std::vector<std::vector<uint8_t>> split(blocks);
    for (size_t p = 0; p < codewords.size(); ++p) {
        // Codeword p is codeword p / B of block p mod B; without continued
        // dealing the check codewords start again at block 0.
        const size_t b = continued || p < data ? p % blocks : (p - data) % blocks;
        auto& block = split[b];
        // A full block takes no more, so surplus codewords are dropped.
        if (block.size() < static_cast<size_t>(size.BlockData(static_cast<int32_t>(b))) + ec) block.push_back(codewords[p]);
    }
    return split;
}

std::optional<std::vector<uint8_t>> DataMatrixDecoder::CorrectAndAssemble(const std::vector<uint8_t>& codewords,
                                                                        const DataMatrixSymbolSize& size) {
    const int32_t blocks = size.BlockCount();
    const int32_t ec = size.Row().EcPerBlock;
    const bool unequal = size.BlockData(0) != size.BlockData(blocks - 1);
    // Blocks of unequal length (144 x 144 only): the standard deals on
    // through the check codewords; some writers restart at block 0 there.
    for (const bool continued : {true, false}) {
        // With equal blocks the data count is a multiple of the block count, so both ways of
        // dealing give the same split and a second try would only repeat the failure.
        if (!continued && !unequal) break;
        const auto split = SplitBlocks(codewords, size, continued);
        std::vector<uint8_t> data(static_cast<size_t>(size.DataCodewords()));
        bool ok = true;
        for (int32_t b = 0; b < blocks && ok; ++b) {
            const auto corrected = CorrectErrors(split[static_cast<size_t>(b)], ec);
            if (!corrected) {
                ok = false;
                break;
            }
            const int32_t n = size.BlockData(b);
            // Reverses the dealing: codeword i of block b returns to position i * blocks + b. Only
            // the leading data part of the corrected block is used.
            for (int32_t i = 0; i < n; ++i) data[static_cast<size_t>(i * blocks + b)] = (*corrected)[static_cast<size_t>(i)];
        }
        if (ok) return data;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> DataMatrixDecoder::DecodeCodewords(const BitGrid& grid) {
    // A std::exception thrown by any step, such as a read outside the matrix, counts as an
    // undecodable grid and does not reach the caller.
    try {
        const auto size = CheckSymbol(grid);
        if (!size) return std::nullopt;
        const BitGrid mapping = ExtractDataRegions(grid, *size);
        return CorrectAndAssemble(ReadCodewords(mapping, size->TotalCodewords()), *size);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::u16string> DataMatrixDecoder::Decode(const BitGrid& grid) {
    const auto data = DecodeCodewords(grid);
    if (!data) return std::nullopt;
    auto text = DataMatrixEncodationDecoder::Decode(*data);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

}  // namespace zelkar::recognition
