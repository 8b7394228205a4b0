#pragma once
// The static tables of QR Code (ISO/IEC 18004): count-indicator widths,
// alphanumeric values, the error-correction blocks of every version and
// level, the alignment-pattern centres and the function patterns.

#include <array>
#include <cstdint>
#include <vector>

namespace zelkar {

// One version and level of ISO/IEC 18004 Table 9.
struct QrVersionBlocks {
    int32_t Version;
    int32_t Level;  // QRCodeECL: L 0, M 1, Q 2, H 3
    int32_t EcPerBlock;
    int32_t Group1Data;
    int32_t Group2Data;
    int32_t Group1Blocks;
    int32_t Group2Blocks;
};

class QrVersionTable {
public:
    // The shared table, built once.
    static const QrVersionTable& Instance();
    // Total codewords of the version (Table 1); BarcodeException for a
    // version without a record.
    int32_t TotalCodewords(int32_t version) const;
    // The record of a version and level; ArgumentOutOfRangeException outside
    // versions 1..40 and levels 0..3.
    const QrVersionBlocks& Blocks(int32_t version, int32_t level) const;
    const std::vector<QrVersionBlocks>& Records() const { return records_; }

private:
    QrVersionTable();
    std::vector<QrVersionBlocks> records_;
};

struct QrEncoderTables {
    static constexpr int32_t kModeNumeric = 1;
    static constexpr int32_t kModeAlphanumeric = 2;
    static constexpr int32_t kModeByte = 4;

    // ArgumentOutOfRangeException for a level outside 0..3 (L, M, Q, H).
    static void CheckLevel(int32_t level);
    // ArgumentOutOfRangeException for a version outside 1..40.
    static void CheckVersion(int32_t version);

    static int32_t CountIndicatorWidth(int32_t version, int32_t mode);
    static int32_t SymbolSize(int32_t version) { return 17 + 4 * version; }
    // The value 0..44 of a character of the 45-character set, else -1.
    static int32_t AlphanumericValue(char16_t c);
    // Error-correction codewords of the whole symbol.
    static int32_t EcCodewords(int32_t version, int32_t level);
    // Blocks of group 1 plus group 2.
    static int32_t BlockCount(int32_t version, int32_t level);
    static int32_t DataCodewords(int32_t version, int32_t level);
    // Whether data mask 0..7 inverts the module at row i, column j; false
    // for any other mask.
    static bool MaskInverts(int32_t mask, int32_t i, int32_t j);
    // Seven entries padded with -1.
    static const std::array<int32_t, 7>& AlignmentCentres(int32_t version);

    using Pattern = std::vector<std::vector<uint8_t>>;
    static const Pattern& FinderPattern();
    static const Pattern& HorizontalSeparator();
    static const Pattern& VerticalSeparator();
    static const Pattern& AlignmentPattern();
};

}  // namespace zelkar
