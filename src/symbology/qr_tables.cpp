/*
 * Holds the QR Code constants and answers questions about capacity, layout and masking from them.
 * The block table is flattened once into the records of the shared QrVersionTable, and the
 * codeword and block counts of QrEncoderTables are derived from those records instead of being
 * stored a second time. Versions count from 1 and levels from 0, so lookups shift the version
 * before indexing. The patterns and tables handed out by reference are constants that live until
 * the program ends.
 */
#include "symbology/qr_tables.hpp"

#include <string>

#include "util/errors.hpp"

namespace zelkar {

namespace {

// Per version: for L, M, Q, H the EC codewords per block, group-1 blocks,
// group-1 data codewords, group-2 blocks, group-2 data codewords.
constexpr int32_t kBlocks[40][4][5] = {
    {{7, 1, 19, 0, 0}, {10, 1, 16, 0, 0}, {13, 1, 13, 0, 0}, {17, 1, 9, 0, 0}},
    {{10, 1, 34, 0, 0}, {16, 1, 28, 0, 0}, {22, 1, 22, 0, 0}, {28, 1, 16, 0, 0}},
    {{15, 1, 55, 0, 0}, {26, 1, 44, 0, 0}, {18, 2, 17, 0, 0}, {22, 2, 13, 0, 0}},
    {{20, 1, 80, 0, 0}, {18, 2, 32, 0, 0}, {26, 2, 24, 0, 0}, {16, 4, 9, 0, 0}},
    {{26, 1, 108, 0, 0}, {24, 2, 43, 0, 0}, {18, 2, 15, 2, 16}, {22, 2, 11, 2, 12}},
    {{18, 2, 68, 0, 0}, {16, 4, 27, 0, 0}, {24, 4, 19, 0, 0}, {28, 4, 15, 0, 0}},
    {{20, 2, 78, 0, 0}, {18, 4, 31, 0, 0}, {18, 2, 14, 4, 15}, {26, 4, 13, 1, 14}},
    {{24, 2, 97, 0, 0}, {22, 2, 38, 2, 39}, {22, 4, 18, 2, 19}, {26, 4, 14, 2, 15}},
    {{30, 2, 116, 0, 0}, {22, 3, 36, 2, 37}, {20, 4, 16, 4, 17}, {24, 4, 12, 4, 13}},
    {{18, 2, 68, 2, 69}, {26, 4, 43, 1, 44}, {24, 6, 19, 2, 20}, {28, 6, 15, 2, 16}},
    {{20, 4, 81, 0, 0}, {30, 1, 50, 4, 51}, {28, 4, 22, 4, 23}, {24, 3, 12, 8, 13}},
    {{24, 2, 92, 2, 93}, {22, 6, 36, 2, 37}, {26, 4, 20, 6, 21}, {28, 7, 14, 4, 15}},
    {{26, 4, 107, 0, 0}, {22, 8, 37, 1, 38}, {24, 8, 20, 4, 21}, {22, 12, 11, 4, 12}},
    {{30, 3, 115, 1, 116}, {24, 4, 40, 5, 41}, {20, 11, 16, 5, 17}, {24, 11, 12, 5, 13}},
    {{22, 5, 87, 1, 88}, {24, 5, 41, 5, 42}, {30, 5, 24, 7, 25}, {24, 11, 12, 7, 13}},
    {{24, 5, 98, 1, 99}, {28, 7, 45, 3, 46}, {24, 15, 19, 2, 20}, {30, 3, 15, 13, 16}},
    {{28, 1, 107, 5, 108}, {28, 10, 46, 1, 47}, {28, 1, 22, 15, 23}, {28, 2, 14, 17, 15}},
    {{30, 5, 120, 1, 121}, {26, 9, 43, 4, 44}, {28, 17, 22, 1, 23}, {28, 2, 14, 19, 15}},
    {{28, 3, 113, 4, 114}, {26, 3, 44, 11, 45}, {26, 17, 21, 4, 22}, {26, 9, 13, 16, 14}},
    {{28, 3, 107, 5, 108}, {26, 3, 41, 13, 42}, {30, 15, 24, 5, 25}, {28, 15, 15, 10, 16}},
    {{28, 4, 116, 4, 117}, {26, 17, 42, 0, 0}, {28, 17, 22, 6, 23}, {30, 19, 16, 6, 17}},
    {{28, 2, 111, 7, 112}, {28, 17, 46, 0, 0}, {30, 7, 24, 16, 25}, {24, 34, 13, 0, 0}},
    {{30, 4, 121, 5, 122}, {28, 4, 47, 14, 48}, {30, 11, 24, 14, 25}, {30, 16, 15, 14, 16}},
    {{30, 6, 117, 4, 118}, {28, 6, 45, 14, 46}, {30, 11, 24, 16, 25}, {30, 30, 16, 2, 17}},
    {{26, 8, 106, 4, 107}, {28, 8, 47, 13, 48}, {30, 7, 24, 22, 25}, {30, 22, 15, 13, 16}},
    {{28, 10, 114, 2, 115}, {28, 19, 46, 4, 47}, {28, 28, 22, 6, 23}, {30, 33, 16, 4, 17}},
    {{30, 8, 122, 4, 123}, {28, 22, 45, 3, 46}, {30, 8, 23, 26, 24}, {30, 12, 15, 28, 16}},
    {{30, 3, 117, 10, 118}, {28, 3, 45, 23, 46}, {30, 4, 24, 31, 25}, {30, 11, 15, 31, 16}},
    {{30, 7, 116, 7, 117}, {28, 21, 45, 7, 46}, {30, 1, 23, 37, 24}, {30, 19, 15, 26, 16}},
    {{30, 5, 115, 10, 116}, {28, 19, 47, 10, 48}, {30, 15, 24, 25, 25}, {30, 23, 15, 25, 16}},
    {{30, 13, 115, 3, 116}, {28, 2, 46, 29, 47}, {30, 42, 24, 1, 25}, {30, 23, 15, 28, 16}},
    {{30, 17, 115, 0, 0}, {28, 10, 46, 23, 47}, {30, 10, 24, 35, 25}, {30, 19, 15, 35, 16}},
    {{30, 17, 115, 1, 116}, {28, 14, 46, 21, 47}, {30, 29, 24, 19, 25}, {30, 11, 15, 46, 16}},
    {{30, 13, 115, 6, 116}, {28, 14, 46, 23, 47}, {30, 44, 24, 7, 25}, {30, 59, 16, 1, 17}},
    {{30, 12, 121, 7, 122}, {28, 12, 47, 26, 48}, {30, 39, 24, 14, 25}, {30, 22, 15, 41, 16}},
    {{30, 6, 121, 14, 122}, {28, 6, 47, 34, 48}, {30, 46, 24, 10, 25}, {30, 2, 15, 64, 16}},
    {{30, 17, 122, 4, 123}, {28, 29, 46, 14, 47}, {30, 49, 24, 10, 25}, {30, 24, 15, 46, 16}},
    {{30, 4, 122, 18, 123}, {28, 13, 46, 32, 47}, {30, 48, 24, 14, 25}, {30, 42, 15, 32, 16}},
    {{30, 20, 117, 4, 118}, {28, 40, 47, 7, 48}, {30, 43, 24, 22, 25}, {30, 10, 15, 67, 16}},
    {{30, 19, 118, 6, 119}, {28, 18, 47, 31, 48}, {30, 34, 24, 34, 25}, {30, 20, 15, 61, 16}},
};

// Row and column coordinates of the alignment centres, one row per version; a reader of a row
// stops at the first -1. Centres are the pairs of these coordinates, less those that fall on a
// finder pattern: version 7 lists 6, 22 and 38, and of its nine pairs (6, 6), (6, 38) and (38, 6)
// lie in finder corners. Version 1 has none.
constexpr std::array<std::array<int32_t, 7>, 40> kAlignment = {{
    {-1, -1, -1, -1, -1, -1, -1},     {6, 18, -1, -1, -1, -1, -1},     {6, 22, -1, -1, -1, -1, -1},
    {6, 26, -1, -1, -1, -1, -1},      {6, 30, -1, -1, -1, -1, -1},     {6, 34, -1, -1, -1, -1, -1},
    {6, 22, 38, -1, -1, -1, -1},      {6, 24, 42, -1, -1, -1, -1},     {6, 26, 46, -1, -1, -1, -1},
    {6, 28, 50, -1, -1, -1, -1},      {6, 30, 54, -1, -1, -1, -1},     {6, 32, 58, -1, -1, -1, -1},
    {6, 34, 62, -1, -1, -1, -1},      {6, 26, 46, 66, -1, -1, -1},     {6, 26, 48, 70, -1, -1, -1},
    {6, 26, 50, 74, -1, -1, -1},      {6, 30, 54, 78, -1, -1, -1},     {6, 30, 56, 82, -1, -1, -1},
    {6, 30, 58, 86, -1, -1, -1},      {6, 34, 62, 90, -1, -1, -1},     {6, 28, 50, 72, 94, -1, -1},
    {6, 26, 50, 74, 98, -1, -1},      {6, 30, 54, 78, 102, -1, -1},    {6, 28, 54, 80, 106, -1, -1},
    {6, 32, 58, 84, 110, -1, -1},     {6, 30, 58, 86, 114, -1, -1},    {6, 34, 62, 90, 118, -1, -1},
    {6, 26, 50, 74, 98, 122, -1},     {6, 30, 54, 78, 102, 126, -1},   {6, 26, 52, 78, 104, 130, -1},
    {6, 30, 56, 82, 108, 134, -1},    {6, 34, 60, 86, 112, 138, -1},   {6, 30, 58, 86, 114, 142, -1},
    {6, 34, 62, 90, 118, 146, -1},    {6, 30, 54, 78, 102, 126, 150},  {6, 24, 50, 76, 102, 128, 154},
    {6, 28, 54, 80, 106, 132, 158},   {6, 32, 58, 84, 110, 136, 162},  {6, 26, 54, 82, 110, 138, 166},
    {6, 30, 58, 86, 114, 142, 170},
}};

// A character's position is its value, so the order must not change: 0 is 0, A is 10, the space is
// 36 and the colon is 44.
constexpr const char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// Indexed by character code 0..95, -1 outside the set.
constexpr std::array<int32_t, 96> BuildAlphanumericValues() {
    std::array<int32_t, 96> v{};
    // Zero cannot mark an absent character, because it is the value of the digit 0.
    for (auto& e : v) e = -1;
    // The bound 45 leaves out the terminating null of the literal. The highest code in the set is
    // Z (90), so 96 entries are enough.
    for (int32_t i = 0; i < 45; ++i) v[static_cast<size_t>(kAlphanumeric[i])] = i;
    return v;
}
constexpr std::array<int32_t, 96> kAlphanumericValues = BuildAlphanumericValues();

}  // namespace

// Appends the records by version, then by level, the order on which the index computed in Blocks
// depends.
QrVersionTable::QrVersionTable() {
    records_.reserve(160);
    for (int32_t v = 1; v <= 40; ++v) {
        for (int32_t l = 0; l < 4; ++l) {
            const auto& b = kBlocks[v - 1][l];
            // The record keeps both data counts ahead of both block counts, while a table row
            // alternates them, hence the order 0, 2, 4, 1, 3.
            records_.push_back({v, l, b[0], b[2], b[4], b[1], b[3]});
        }
    }
}

const QrVersionTable& QrVersionTable::Instance() {
    static const QrVersionTable table;
    return table;
}

// Adds up data and error correction over the blocks of the first record found, which is that of
// level L; any level would do, since the total belongs to the version. Version 5 gives (26 + 108)
// x 1 = 134. A missing group 2 has zero blocks and adds nothing.
int32_t QrVersionTable::TotalCodewords(int32_t version) const {
    for (const auto& r : records_) {
        if (r.Version == version) {
            return (r.EcPerBlock + r.Group1Data) * r.Group1Blocks + (r.EcPerBlock + r.Group2Data) * r.Group2Blocks;
        }
    }
    throw BarcodeException("QR Code has no version " + std::to_string(version) + ".");
}

// Both checks must come before the indexing, which is itself unchecked. Version 5, level Q is
// record (5 - 1) x 4 + 2 = 18.
const QrVersionBlocks& QrVersionTable::Blocks(int32_t version, int32_t level) const {
    QrEncoderTables::CheckVersion(version);
    QrEncoderTables::CheckLevel(level);
    return records_[static_cast<size_t>((version - 1) * 4 + level)];
}

void QrEncoderTables::CheckLevel(int32_t level) {
    if (level < 0 || level > 3) {
        ThrowArgumentOutOfRange("QRCodeECL", "The error-correction level " + std::to_string(level) +
                                                 " is not one of L (0), M (1), Q (2) and H (3).");
    }
}

void QrEncoderTables::CheckVersion(int32_t version) {
    if (version < 1 || version > 40) {
        ThrowArgumentOutOfRange("version", "QR Code versions are 1..40, not " + std::to_string(version) + ".");
    }
}

// The width of the character count field grows at versions 10 and 27, so an encoder that moves to
// a larger version may need more header bits: byte mode takes 8 bits in version 9 and 16 in
// version 10. Any mode other than numeric and alphanumeric gets the byte column.
int32_t QrEncoderTables::CountIndicatorWidth(int32_t version, int32_t mode) {
    CheckVersion(version);
    const int32_t range = version <= 9 ? 0 : (version <= 26 ? 1 : 2);
    static constexpr int32_t widths[3][3] = {{10, 9, 8}, {12, 11, 16}, {14, 13, 16}};
    const int32_t column = mode == kModeNumeric ? 0 : (mode == kModeAlphanumeric ? 1 : 2);
    return widths[range][column];
}

int32_t QrEncoderTables::AlphanumericValue(char16_t c) {
    // The bound keeps the index inside the table; lower-case letters start at 97 and so give -1.
    return c < 96 ? kAlphanumericValues[c] : -1;
}

// Both groups use the same number of error-correction codewords per block; only their data lengths
// differ. Version 5, level Q has 18 x (2 + 2) = 72.
int32_t QrEncoderTables::EcCodewords(int32_t version, int32_t level) {
    const auto& b = QrVersionTable::Instance().Blocks(version, level);
    return b.EcPerBlock * (b.Group1Blocks + b.Group2Blocks);
}

int32_t QrEncoderTables::BlockCount(int32_t version, int32_t level) {
    const auto& b = QrVersionTable::Instance().Blocks(version, level);
    return b.Group1Blocks + b.Group2Blocks;
}

// What remains of the symbol after error correction, counting the mode and count header as data.
// Version 5, level Q leaves 134 - 72 = 62, which equals its blocks 2 x 15 + 2 x 16.
int32_t QrEncoderTables::DataCodewords(int32_t version, int32_t level) {
    return QrVersionTable::Instance().TotalCodewords(version) - EcCodewords(version, level);
}

const std::array<int32_t, 7>& QrEncoderTables::AlignmentCentres(int32_t version) {
    CheckVersion(version);
    return kAlignment[static_cast<size_t>(version - 1)];
}

// Rows from top to bottom, 1 for a dark module. A line through the middle shows runs of 1, 1, 3, 1
// and 1.
const QrEncoderTables::Pattern& QrEncoderTables::FinderPattern() {
    static const Pattern p = {
        {1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 1, 0, 1},
        {1, 0, 1, 1, 1, 0, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1},
    };
    return p;
}

// One light row of eight modules: the seven of the finder's side plus the corner, which the
// vertical separator therefore leaves out.
const QrEncoderTables::Pattern& QrEncoderTables::HorizontalSeparator() {
    static const Pattern p = {{0, 0, 0, 0, 0, 0, 0, 0}};
    return p;
}

// Seven rows of one light module, the height of the finder without the corner.
const QrEncoderTables::Pattern& QrEncoderTables::VerticalSeparator() {
    static const Pattern p = {{0}, {0}, {0}, {0}, {0}, {0}, {0}};
    return p;
}

// The centre is entry [2][2], so the top left corner belongs two rows and two columns before a
// coordinate pair of AlignmentCentres.
const QrEncoderTables::Pattern& QrEncoderTables::AlignmentPattern() {
    static const Pattern p = {
        {1, 1, 1, 1, 1}, {1, 0, 0, 0, 1}, {1, 0, 1, 0, 1}, {1, 0, 0, 0, 1}, {1, 1, 1, 1, 1},
    };
    return p;
}

// The answer depends on the position alone, so applying the same mask twice restores the module,
// and drawing and reading can share this test. It knows nothing of function patterns; the caller
// must limit it to the modules that are masked.
bool QrEncoderTables::MaskInverts(int32_t mask, int32_t i, int32_t j) {
    switch (mask) {
        case 0: return (i + j) % 2 == 0;
        case 1: return i % 2 == 0;
        case 2: return j % 3 == 0;
        case 3: return (i + j) % 3 == 0;
        // The integer divisions make tiles two rows high and three columns wide that alternate
        // like a chessboard.
        case 4: return (i / 2 + j / 3) % 2 == 0;
        // Neither remainder is negative, so the sum is zero only when i x j is a multiple of 6, as
        // at row 2, column 3.
        case 5: return (i * j) % 2 + (i * j) % 3 == 0;
        case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        // Unlike mask 6, this takes the parity of the sum i + j, not of the product: at row 1,
        // column 1 mask 6 has (1 + 1) % 2 = 0 and inverts, while this has (0 + 1) % 2 = 1 and does
        // not.
        case 7: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
        default: return false;
    }
}

}  // namespace zelkar
