#pragma once
// QR Code module grids to data codewords: the data masks, the function
// pattern mask of a version, the two-column placement order, the
// de-interleaving of error-correction blocks and their Reed-Solomon
// correction, and the three samplings of a located symbol. A module grid is
// a GrayImage of one byte per module, 1 dark and 0 light, module (column c,
// row r) at c + r x side.

#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

struct QrFinderTriple;
struct QrFormatInfo;

// The codewords read from a grid: TotalCodewords bytes, Count of them filled.
struct QrDataBits {
    std::vector<uint8_t> Bytes;
    int32_t Count = 0;
};

struct QrDataBlock {
    int32_t DataCount = 0;
    std::vector<uint8_t> Codewords;  // data codewords, then check codewords
};

struct QrDecoder {
    // Inverts every module of the grid whose mask condition holds; other
    // mask numbers leave it unchanged.
    static void ApplyMask(int32_t mask, GrayImage& grid);
    // 1 on function modules (finders, separators, format and version
    // information, timing, alignment), 0 on data modules.
    static GrayImage FunctionPatternMask(int32_t version);
    static void MarkRegion(GrayImage& grid, int32_t firstRow, int32_t firstColumn, int32_t rows, int32_t columns);
    // The version's alignment coordinates up to the first -1.
    static std::vector<int32_t> AlignmentCentresOf(int32_t version);
    // The data modules of a copy of the grid, unmasked, read in placement
    // order, eight to a codeword; remainder bits dropped.
    static QrDataBits ReadDataBits(const GrayImage& grid, int32_t version, int32_t mask, int32_t dimension);

    static int32_t EcCodewordsPerBlock(int32_t version, int32_t level);
    static int32_t DataCodewordsPerBlock(int32_t version, int32_t level, bool roundUp);
    // The interleaved codewords sorted back into their blocks.
    static std::vector<QrDataBlock> SplitIntoBlocks(const std::vector<uint8_t>& codewords, int32_t version,
                                                    int32_t level);
    // The block's codewords as read (mode 0) or corrected (any other mode);
    // none when a block cannot be corrected, or would need more than
    // (ec - protection) / 2 of its codewords corrected.
    static std::optional<std::vector<uint8_t>> CorrectBlock(const std::vector<uint8_t>& codewords, int32_t ec,
                                                            int32_t protection, int32_t mode);
    // The data codewords of all blocks; none for no input, an uncorrectable
    // block or any failure on the way.
    static std::optional<std::vector<uint8_t>> ReadCodewords(const std::optional<QrDataBits>& bits, int32_t version,
                                                             int32_t level, int32_t mode);

    // Samplings of a located symbol (corners of the triple, version of the format).
    static QrDataBits SampleSymbol(const QrFinderTriple& triple, const QrFormatInfo& format, const GrayImage& image,
                                   bool retry);
    static QrDataBits SampleSymbolWarped(const QrFinderTriple& triple, const QrFormatInfo& format,
                                         const GrayImage& image);
    static QrDataBits SampleSymbolAlternative(const QrFinderTriple& triple, const QrFormatInfo& format,
                                              const GrayImage& image);
};

}  // namespace zelkar::recognition
