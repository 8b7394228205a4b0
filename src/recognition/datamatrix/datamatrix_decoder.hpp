#pragma once
// ECC 200 symbol decoding: a sampled module grid (row 0 at the top, the solid
// sides on column 0 and the last row, set = dark) is checked against the size
// table and its finder and clock patterns, stripped of its alignment
// patterns, read out in the module placement order, corrected block by block
// over GF(256) and decoded into text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "recognition/datamatrix/datamatrix_symbol_size.hpp"

namespace zelkar::recognition {

class DataMatrixDecoder {
public:
    // The text of the grid; none when any step fails (no size, finder or
    // clock test, an uncorrectable block, no encodation text or an empty one).
    static std::optional<std::u16string> Decode(const BitGrid& grid);
    // The corrected data codewords in symbol order; none as Decode.
    static std::optional<std::vector<uint8_t>> DecodeCodewords(const BitGrid& grid);

    // The size of a grid whose finder and clock patterns pass; none otherwise.
    static std::optional<DataMatrixSymbolSize> CheckSymbol(const BitGrid& grid);
    // The data modules of all regions side by side, without alignment patterns.
    static BitGrid ExtractDataRegions(const BitGrid& grid, const DataMatrixSymbolSize& size);
    // Codewords of the mapping matrix in placement order.
    static std::vector<uint8_t> ReadCodewords(const BitGrid& mapping, int32_t total);
    // The codewords dealt out to the blocks in turn, each block's data
    // codewords followed by its check codewords.
    static std::vector<std::vector<uint8_t>> SplitBlocks(const std::vector<uint8_t>& codewords,
                                                         const DataMatrixSymbolSize& size, bool continued);
    // Deals the codewords out to the blocks, corrects each and joins the data
    // codewords in symbol order; none when a block cannot be corrected.
    static std::optional<std::vector<uint8_t>> CorrectAndAssemble(const std::vector<uint8_t>& codewords,
                                                                  const DataMatrixSymbolSize& size);
    // One block (data then check codewords) corrected; none beyond capacity.
    static std::optional<std::vector<uint8_t>> CorrectErrors(const std::vector<uint8_t>& block, int32_t ecCount);
};

}  // namespace zelkar::recognition
