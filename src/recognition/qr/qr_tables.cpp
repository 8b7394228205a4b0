/*
 * Answers the reader's questions about symbol sizes, format and version words, data capacity and
 * segment field widths from constant tables. Versions count from 1 and are shifted to table rows,
 * while levels and modes are used as columns from 0. Block and codeword figures, and the alignment
 * centres, come from the tables of the symbology side instead. In the Micro QR data-bit and
 * count-width tables, -1 marks a combination that the version does not have, and callers must test
 * for it.
 */
#include "recognition/qr/qr_tables.hpp"

#include "symbology/qr_tables.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// ISO/IEC 18004 Annex C: the format words in data-value order (mask 0x5412).
constexpr std::array<int32_t, 32> kFormatWords = {
    0x5412, 0x5125, 0x5E7C, 0x5B4B, 0x45F9, 0x40CE, 0x4F97, 0x4AA0, 0x77C4, 0x72F3, 0x7DAA,
    0x789D, 0x662F, 0x6318, 0x6C41, 0x6976, 0x1689, 0x13BE, 0x1CE7, 0x19D0, 0x0762, 0x0255,
    0x0D0C, 0x083B, 0x355F, 0x3068, 0x3F31, 0x3A06, 0x24B4, 0x2183, 0x2EDA, 0x2BED,
};

// Removes the 0x5412 mask contained in the words and applies the wanted one. With 0x5412 the two
// cancel and the words stay as they are; with 0x4445 the word of value 1 goes from 0x5125 through
// 0x0537 to 0x4172.
constexpr std::array<QrFormatCode, 32> BuildFormatCodes(int32_t mask) {
    std::array<QrFormatCode, 32> codes{};
    for (int32_t d = 0; d < 32; ++d) codes[static_cast<size_t>(d)] = {kFormatWords[static_cast<size_t>(d)] ^ 0x5412 ^ mask, d};
    return codes;
}

constexpr std::array<QrFormatCode, 32> kFormatCodes = BuildFormatCodes(0x5412);
// Micro QR masks the same BCH(15,5) words with 0x4445.
constexpr std::array<QrFormatCode, 32> kMicroFormatCodes = BuildFormatCodes(0x4445);

// ISO/IEC 18004 Annex D: versions 7-40.
constexpr std::array<int32_t, 34> kVersionCodes = {
    0x07C94, 0x085BC, 0x09A99, 0x0A4D3, 0x0BBF6, 0x0C762, 0x0D847, 0x0E60D, 0x0F928, 0x10B78, 0x1145D, 0x12A17,
    0x13532, 0x149A6, 0x15683, 0x168C9, 0x177EC, 0x18EC4, 0x191E1, 0x1AFAB, 0x1B08E, 0x1CC1A, 0x1D33F, 0x1ED75,
    0x1F250, 0x209D5, 0x216F0, 0x228BA, 0x2379F, 0x24B0B, 0x2542E, 0x26A64, 0x27541, 0x28C69,
};

// The position is the character's value: '0' is 0, 'A' 10, the space 36 and ':' 44. The order must
// not change.
constexpr char16_t kAlphanumericSet[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// Entry v - 1 is 9 + 2 * v modules a side.
constexpr std::array<int32_t, 4> kMicroSymbolSize = {11, 13, 15, 17};
constexpr std::array<int32_t, 4> kMicroDataModules = {36, 80, 132, 192};
constexpr std::array<std::array<int32_t, 3>, 4> kMicroDataBits = {{
    {20, -1, -1}, {40, 32, -1}, {84, 68, -1}, {128, 112, 80},
}};

// Rows are versions 1 to 3, columns levels; higher versions have no row and `MisdecodeProtection`
// returns 0 for them.
constexpr std::array<std::array<int32_t, 4>, 3> kMisdecodeProtection = {{
    {3, 2, 1, 1}, {2, 0, 0, 0}, {1, 0, 0, 0},
}};
// A 0 does not tell a missing level from one without protection: version 3 has 0 for level 1,
// which exists, and for level 2, which does not. `kMicroDataBits` tells them apart.
constexpr std::array<std::array<int32_t, 3>, 4> kMicroMisdecodeProtection = {{
    {2, 0, 0}, {3, 2, 0}, {2, 0, 0}, {2, 0, 0},
}};

// Rows are versions 1-9, 10-26 and 27-40; columns are numeric, alphanumeric, byte and kanji.
constexpr std::array<std::array<int32_t, 4>, 3> kQrCountBits = {{
    {10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12},
}};
// Same columns, one row per Micro QR version. The segment decoders treat a -1 width as the end of
// the stream.
constexpr std::array<std::array<int32_t, 4>, 4> kMicroCountBits = {{
    {3, -1, -1, -1}, {4, 3, -1, -1}, {5, 4, 4, 3}, {6, 5, 5, 4},
}};
constexpr std::array<int32_t, 4> kMicroModeBits = {0, 1, 2, 3};
// Each length equals the mode bits plus the numeric count bits of its version, such as 3 + 6 = 9
// for version 4, so the terminator has the same bits as an empty numeric segment.
constexpr std::array<int32_t, 4> kMicroTerminatorBits = {3, 5, 7, 9};

void CheckVersion(int32_t version) {
    if (version < 1 || version > 40) throw IndexOutOfRangeException();
}

// The block record of ISO/IEC 18004 Table 9, shared with the encoder.
const QrVersionBlocks& Blocks(int32_t version, int32_t level) {
    CheckVersion(version);
    if (level < 0 || level > 3) throw IndexOutOfRangeException();
    return QrVersionTable::Instance().Blocks(version, level);
}

}  // namespace

int32_t QrTables::SymbolSize(int32_t version) {
    CheckVersion(version);
    // Gives 21 modules for version 1 and 177 for version 40.
    return 17 + 4 * version;
}

// Widened before the subtraction, so that even the smallest `int32_t` cannot overflow.
int32_t QrTables::MicroSymbolSize(int32_t version) { return CheckedAt(kMicroSymbolSize, int64_t{version} - 1); }

// Entry 0 belongs to version 7, so a match at index i means version i + 7. The span views static
// storage and stays valid.
std::span<const int32_t> QrTables::VersionCodes() { return kVersionCodes; }
std::span<const QrFormatCode> QrTables::FormatCodes() { return kFormatCodes; }
std::span<const QrFormatCode> QrTables::MicroFormatCodes() { return kMicroFormatCodes; }

char16_t QrTables::Alphanumeric(int32_t value) {
    // The literal also holds a terminating null at index 45, which this check keeps out.
    if (value < 0 || value >= 45) throw IndexOutOfRangeException();
    return kAlphanumericSet[value];
}

int32_t QrTables::MicroDataModules(int32_t version) { return CheckedAt(kMicroDataModules, int64_t{version} - 1); }

int32_t QrTables::MicroDataBits(int32_t version, int32_t level) {
    return CheckedAt(CheckedAt(kMicroDataBits, int64_t{version} - 1), level);
}

int32_t QrTables::MisdecodeProtection(int32_t version, int32_t level) {
    CheckVersion(version);
    // Must come before the lookup, as the table has three rows and is indexed directly by version.
    if (version > 3) return 0;
    return CheckedAt(kMisdecodeProtection[static_cast<size_t>(version - 1)], level);
}

int32_t QrTables::MicroMisdecodeProtection(int32_t version, int32_t level) {
    return CheckedAt(CheckedAt(kMicroMisdecodeProtection, int64_t{version} - 1), level);
}

int32_t QrTables::TotalCodewords(int32_t version) {
    CheckVersion(version);
    return QrVersionTable::Instance().TotalCodewords(version);
}

int32_t QrTables::EcCodewords(int32_t version, int32_t level) {
    const auto& b = Blocks(version, level);
    // Blocks of both groups carry the same number of error correction codewords, so one product
    // covers them all.
    return b.EcPerBlock * (b.Group1Blocks + b.Group2Blocks);
}

int32_t QrTables::Group1Blocks(int32_t version, int32_t level) { return Blocks(version, level).Group1Blocks; }
int32_t QrTables::Group2Blocks(int32_t version, int32_t level) { return Blocks(version, level).Group2Blocks; }

const std::array<int32_t, 7>& QrTables::AlignmentCentres(int32_t version) {
    CheckVersion(version);
    return QrEncoderTables::AlignmentCentres(version);
}

int32_t QrCharacterCountTable::CountBits(int32_t mode, int32_t version) {
    // The byte count shows the step between groups: 8 bits at version 9, 16 at version 10.
    const int32_t group = version <= 9 ? 0 : (version <= 26 ? 1 : 2);
    return CheckedAt(kQrCountBits[static_cast<size_t>(group)], mode);
}

int32_t QrCharacterCountTable::MicroCountBits(int32_t version, int32_t mode) {
    return CheckedAt(CheckedAt(kMicroCountBits, int64_t{version} - 1), mode);
}

int32_t QrCharacterCountTable::MicroModeBits(int32_t version) { return CheckedAt(kMicroModeBits, int64_t{version} - 1); }

int32_t QrCharacterCountTable::MicroTerminatorBits(int32_t version) {
    return CheckedAt(kMicroTerminatorBits, int64_t{version} - 1);
}

}  // namespace zelkar::recognition
