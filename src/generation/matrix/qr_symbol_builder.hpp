#pragma once
// QR Code symbol construction: data mode, version, bit stream, function
// patterns, format and version information, masked data placement and the
// mask penalty rules of ISO/IEC 18004.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/matrix/qr_module_matrix.hpp"

namespace zelkar::generation {

// A symbol as rows of modules (set = dark) or of assignment marks.
using QrMatrix = std::vector<ModuleMatrix>;

struct QrSymbolBuilder {
    // The mode used for a text whose characters are all 0..255: numeric (1),
    // alphanumeric (2) or byte (4). A requested mode the text cannot take
    // falls back to the automatic choice; values other than 1, 2 and 4 (and
    // the automatic 0) are byte mode.
    static int32_t ResolveMode(int32_t requested, std::u16string_view text);
    static bool IsAlphanumericText(std::u16string_view text);
    // Bits of mode indicator, count indicator and data at a version.
    static int64_t NeededBits(int32_t mode, int32_t count, int32_t version);
    // The smallest version 1..40 that holds the data, else 41.
    static int32_t ChooseVersion(int32_t mode, int32_t count, int32_t level);
    // InvalidCodeException when the count exceeds the version-40 capacity.
    static void CheckCapacity(int32_t mode, int32_t level, int32_t count);
    // Mode, count, data, terminator, zero bits and pad codewords as '0'/'1'.
    static std::u16string BuildBitStream(int32_t mode, int32_t version, int32_t level, std::u16string_view text);

    // A new size x size matrix, all clear.
    static QrMatrix NewMatrix(int32_t size);
    // The whole symbol with one mask.
    static void BuildMatrix(std::u16string_view bits, int32_t level, int32_t version, int32_t mask, QrMatrix& modules,
                            QrMatrix& assigned);

    static int32_t BitLength(int32_t value);
    static int32_t BchRemainder(int32_t value, int32_t generator);
    // 15 bits: level and mask with their BCH remainder, XOR 0x5412.
    static int32_t FormatInformation(int32_t level, int32_t mask);
    // 18 bits: the version and its BCH remainder.
    static int32_t VersionInformation(int32_t version);
    static bool MaskCondition(int32_t mask, int32_t i, int32_t j);

    static void PlaceFinderPatterns(QrMatrix& m, QrMatrix& a);
    static void PlaceFinderPattern(QrMatrix& m, QrMatrix& a, int32_t row, int32_t column);
    static void PlaceHorizontalSeparator(QrMatrix& m, QrMatrix& a, int32_t row, int32_t column);
    static void PlaceVerticalSeparator(QrMatrix& m, QrMatrix& a, int32_t row, int32_t column);
    static void PlaceAlignmentPatterns(QrMatrix& m, QrMatrix& a, int32_t version);
    static void PlaceAlignmentPattern(QrMatrix& m, QrMatrix& a, int32_t row, int32_t column);
    static void PlaceTimingPatterns(QrMatrix& m, QrMatrix& a);
    static void PlaceFormatInformation(QrMatrix& m, QrMatrix& a, int32_t level, int32_t mask);
    static void PlaceVersionInformation(QrMatrix& m, QrMatrix& a, int32_t version);
    static void PlaceData(QrMatrix& m, QrMatrix& a, std::u16string_view bits, int32_t mask);

    // The 15 format modules: f(k, row, column) twice for each bit k, once
    // beside the top-left finder and once beside the other two.
    template <class F>
    static void ForEachFormatModule(int32_t size, F&& f) {
        for (int32_t k = 0; k < 15; ++k) {
            if (k < 6) {
                f(k, k, 8);
            } else if (k == 6) {
                f(k, 7, 8);
            } else if (k == 7) {
                f(k, 8, 8);
            } else if (k == 8) {
                f(k, 8, 7);
            } else {
                f(k, 8, 14 - k);
            }
            if (k < 8) {
                f(k, 8, size - 1 - k);
            } else {
                f(k, size - 15 + k, 8);
            }
        }
    }
    // The modules not yet assigned, in the order data fills them (two-column
    // strips from the right, upward and downward in turn, skipping column 6).
    template <class F>
    static void ForEachDataModule(const QrMatrix& a, F&& f) {
        const auto size = static_cast<int32_t>(a.size());
        bool upward = true;
        for (int32_t x = size - 1; x > 0; x -= 2) {
            if (x == 6) x = 5;
            for (int32_t step = 0; step < size; ++step) {
                const int32_t row = upward ? size - 1 - step : step;
                for (int32_t c = x; c >= x - 1; --c) {
                    if (!a[static_cast<size_t>(row)].Get(c)) f(row, c);
                }
            }
            upward = !upward;
        }
    }
    // The mask Penalty scores lowest for the codeword bits (the lowest
    // number on ties), scoring every mask on one shared layout.
    static int32_t BestMask(std::u16string_view bits, int32_t level, int32_t version);

    // Penalty rules over the whole symbol.
    static int32_t PenaltyRuns(const QrMatrix& m, bool columns);
    static int32_t PenaltyBlocks(const QrMatrix& m);
    static int32_t PenaltyFinderLike(const QrMatrix& m);
    static int32_t PenaltyBalance(const QrMatrix& m);
    static int32_t Penalty(const QrMatrix& m);

    // Rows of '0'/'1', each ended by '\n'.
    static std::u16string ToPattern(const QrMatrix& m);
};

}  // namespace zelkar::generation
