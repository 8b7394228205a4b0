/*
 * Turns text into the bits and then the modules of a QR Code symbol. ResolveMode and ChooseVersion
 * settle the mode and size, BuildBitStream makes the data bits, and BuildMatrix draws a symbol
 * from finished codeword bits. Drawing works on two matrices of equal size: one holds the colours,
 * the other marks modules already taken. Later steps consult the marks, so the order of the
 * drawing steps matters and the data comes last.
 */
#include "generation/matrix/qr_symbol_builder.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "symbology/qr_tables.hpp"

namespace zelkar::generation {

namespace {

using T = QrEncoderTables;

int32_t Size(const QrMatrix& m) { return static_cast<int32_t>(m.size()); }

bool Get(const QrMatrix& m, int32_t r, int32_t c) { return m[static_cast<size_t>(r)].Get(c); }

// Light modules are marked as taken too; otherwise a later step could draw over them.
void Put(QrMatrix& m, QrMatrix& a, int32_t r, int32_t c, bool dark) {
    m[static_cast<size_t>(r)].Set(c, dark);
    a[static_cast<size_t>(r)].Set(c, true);
}

void CheckShape(const T::Pattern& p, size_t rows, size_t columns) {
    bool ok = p.size() == rows;
    for (const auto& row : p) ok = ok && row.size() == columns;
    if (!ok) throw BarcodeException("A QR Code pattern table has the wrong shape.");
}

void Draw(QrMatrix& m, QrMatrix& a, const T::Pattern& p, int32_t row, int32_t column) {
    for (size_t r = 0; r < p.size(); ++r) {
        for (size_t c = 0; c < p[r].size(); ++c) {
            Put(m, a, row + static_cast<int32_t>(r), column + static_cast<int32_t>(c), p[r][c] != 0);
        }
    }
}

const char* ModeName(int32_t mode) {
    switch (mode) {
        case T::kModeNumeric: return "numeric";
        case T::kModeAlphanumeric: return "alphanumeric";
        default: return "byte";
    }
}

const char* LevelName(int32_t level) {
    static const char* const names[] = {"L", "M", "Q", "H"};
    return (level >= 0 && level < 4) ? names[level] : "?";
}

}  // namespace

bool QrSymbolBuilder::IsAlphanumericText(std::u16string_view text) { return CharTests::IsUpperAlnumText(text, false); }

// A requested numeric or alphanumeric mode is kept only if the text fits it; otherwise the choice
// falls through to the automatic one, as for 0. Other values give byte mode without looking at the
// text. Digits are tested first because numeric mode packs them tightest.
int32_t QrSymbolBuilder::ResolveMode(int32_t requested, std::u16string_view text) {
    switch (requested) {
        case T::kModeNumeric:
            if (CharTests::IsAllDigits(text)) return T::kModeNumeric;
            break;
        case T::kModeAlphanumeric:
            if (IsAlphanumericText(text)) return T::kModeAlphanumeric;
            break;
        case 0:
            break;
        default:
            return T::kModeByte;
    }
    if (CharTests::IsAllDigits(text)) return T::kModeNumeric;
    if (IsAlphanumericText(text)) return T::kModeAlphanumeric;
    return T::kModeByte;
}

// Adds 4 mode bits, the count field and the data. Eight digits need 10 * 2 + 7 = 27 data bits, and
// five alphanumeric characters need 11 * 2 + 6 = 28. The terminator is not counted, because
// BuildBitStream shortens it when room is scarce.
int64_t QrSymbolBuilder::NeededBits(int32_t mode, int32_t count, int32_t version) {
    const int64_t n = count;
    int64_t data;
    if (mode == T::kModeNumeric) {
        data = 10 * (n / 3) + (n % 3 == 1 ? 4 : (n % 3 == 2 ? 7 : 0));
    } else if (mode == T::kModeAlphanumeric) {
        data = 11 * (n / 2) + 6 * (n % 2);
    } else {
        data = 8 * n;
    }
    return 4 + T::CountIndicatorWidth(version, mode) + data;
}

// The need is worked out anew for each version because the width of the count field depends on it.
// A result of 41 means that no version holds the text, so callers must test for it before using
// the number.
int32_t QrSymbolBuilder::ChooseVersion(int32_t mode, int32_t count, int32_t level) {
    T::CheckLevel(level);
    for (int32_t v = 1; v <= 40; ++v) {
        if (int64_t{T::DataCodewords(v, level)} * 8 >= NeededBits(mode, count, v)) return v;
    }
    return 41;
}

void QrSymbolBuilder::CheckCapacity(int32_t mode, int32_t level, int32_t count) {
    T::CheckLevel(level);
    // Capacities of version 40: rows are numeric, alphanumeric and byte, columns are levels L, M,
    // Q and H.
    static constexpr int32_t limits[3][4] = {
        {7089, 5596, 3993, 3057}, {4296, 3391, 2420, 1852}, {2953, 2331, 1663, 1273}};
    const int32_t row = mode == T::kModeNumeric ? 0 : (mode == T::kModeAlphanumeric ? 1 : 2);
    const int32_t limit = limits[row][level];
    if (count > limit) {
        throw InvalidCodeException(std::string("QR Code ") + ModeName(mode) + " mode at level " + LevelName(level) +
                                   " holds at most " + std::to_string(limit) + " characters, not " +
                                   std::to_string(count) + ".");
    }
}

// Expects text that suits the mode and a version that holds it; neither is checked, and bits
// beyond the capacity are not cut off. In numeric mode "123" adds 0001111011 after the mode and
// the count.
std::u16string QrSymbolBuilder::BuildBitStream(int32_t mode, int32_t version, int32_t level, std::u16string_view text) {
    const int32_t n = static_cast<int32_t>(text.size());
    std::u16string bits = CharTests::ToBinaryDigits(mode, 4);
    bits += CharTests::ToBinaryDigits(n, T::CountIndicatorWidth(version, mode));
    if (mode == T::kModeNumeric) {
        size_t i = 0;
        for (; i + 3 <= text.size(); i += 3) {
            const int32_t v = (text[i] - u'0') * 100 + (text[i + 1] - u'0') * 10 + (text[i + 2] - u'0');
            bits += CharTests::ToBinaryDigits(v, 10);
        }
        // Leftover digits use shorter fields: two digits reach 99 and fit 7 bits, one fits 4.
        // BuildBitStream and NeededBits must agree on these widths.
        if (text.size() - i == 2) {
            bits += CharTests::ToBinaryDigits((text[i] - u'0') * 10 + (text[i + 1] - u'0'), 7);
        } else if (text.size() - i == 1) {
            bits += CharTests::ToBinaryDigits(text[i] - u'0', 4);
        }
    } else if (mode == T::kModeAlphanumeric) {
        size_t i = 0;
        for (; i + 2 <= text.size(); i += 2) {
            // The largest pair is 45 * 44 + 44 = 2024, which fits 11 bits.
            const int32_t v = 45 * T::AlphanumericValue(text[i]) + T::AlphanumericValue(text[i + 1]);
            bits += CharTests::ToBinaryDigits(v, 11);
        }
        if (i < text.size()) bits += CharTests::ToBinaryDigits(T::AlphanumericValue(text[i]), 6);
    } else {
        // Only the low byte is kept, so characters above 255 must have been turned into bytes
        // beforehand.
        for (char16_t c : text) bits += CharTests::ToBinaryDigits(c & 0xFF, 8);
    }
    const int64_t capacity = int64_t{T::DataCodewords(version, level)} * 8;
    const int64_t room = capacity - static_cast<int64_t>(bits.size());
    // The terminator is four zeros, or as many as still fit. The capacity is a whole number of
    // bytes, so filling up to the next byte afterwards cannot exceed it.
    if (room >= 4) {
        bits += u"0000";
    } else if (room > 0) {
        bits.append(static_cast<size_t>(room), u'0');
    }
    while (bits.size() % 8 != 0) bits += u'0';
    // The rest is filled with the codewords 236 and 17 in turn, starting with 236 whatever the
    // length of the data.
    bool first = true;
    while (static_cast<int64_t>(bits.size()) < capacity) {
        bits += CharTests::ToBinaryDigits(first ? 236 : 17, 8);
        first = !first;
    }
    return bits;
}

QrMatrix QrSymbolBuilder::NewMatrix(int32_t size) { return QrMatrix(static_cast<size_t>(size), ModuleMatrix(size, false)); }

int32_t QrSymbolBuilder::BitLength(int32_t value) {
    int32_t n = 0;
    for (uint32_t v = static_cast<uint32_t>(value); v != 0; v >>= 1) ++n;
    return n;
}

// Binary polynomial division: the value is shifted up to make room for the remainder, then the
// generator is XORed under the leading bit until the rest is shorter than it. For value 1 and
// 0x537 (11 bits), 0x400 ^ 0x537 leaves 0x137, which has 9 bits and is returned.
int32_t QrSymbolBuilder::BchRemainder(int32_t value, int32_t generator) {
    const int32_t n = BitLength(generator);
    int32_t v = value << (n - 1);
    while (BitLength(v) >= n) v ^= generator << (BitLength(v) - n);
    return v;
}

// Packs 2 level bits, 3 mask bits and 10 check bits. The level bits do not follow the level
// numbers, hence the table. Level 0 with mask 0 gives data 8, remainder 0x3D6, and 0x23D6 ^ 0x5412
// = 0x77C4. The final XOR keeps level 1 with mask 0, whose data is 0, from yielding all light
// modules.
int32_t QrSymbolBuilder::FormatInformation(int32_t level, int32_t mask) {
    T::CheckLevel(level);
    static constexpr int32_t levelBits[4] = {1, 0, 3, 2};
    const int32_t data = levelBits[level] * 8 + mask;
    return ((data << 10) | BchRemainder(data, 0x537)) ^ 0x5412;
}

// The 13-bit generator leaves at most 12 check bits, which fit below the version number.
int32_t QrSymbolBuilder::VersionInformation(int32_t version) { return (version << 12) | BchRemainder(version, 0x1F25); }

bool QrSymbolBuilder::MaskCondition(int32_t mask, int32_t i, int32_t j) {
    if (mask < 0 || mask > 7) ThrowArgumentOutOfRange("mask", "QR Code masks are 0..7.");
    return T::MaskInverts(mask, i, j);
}

void QrSymbolBuilder::PlaceFinderPattern(QrMatrix& m, QrMatrix& a, int32_t row, int32_t column) {
    CheckShape(T::FinderPattern(), 7, 7);
    Draw(m, a, T::FinderPattern(), row, column);
}

void QrSymbolBuilder::PlaceHorizontalSeparator(QrMatrix& m, QrMatrix& a, int32_t row, int32_t column) {
    CheckShape(T::HorizontalSeparator(), 1, 8);
    Draw(m, a, T::HorizontalSeparator(), row, column);
}

void QrSymbolBuilder::PlaceVerticalSeparator(QrMatrix& m, QrMatrix& a, int32_t row, int32_t column) {
    CheckShape(T::VerticalSeparator(), 7, 1);
    Draw(m, a, T::VerticalSeparator(), row, column);
}

// The corners are top left, top right and bottom left. Horizontal separators are 8 long and cover
// the corner module, so the vertical ones need only 7. In a symbol of size 21 the right finder
// starts at column 14 and its separator is column 13.
void QrSymbolBuilder::PlaceFinderPatterns(QrMatrix& m, QrMatrix& a) {
    const int32_t size = Size(m);
    PlaceFinderPattern(m, a, 0, 0);
    PlaceFinderPattern(m, a, 0, size - 7);
    PlaceFinderPattern(m, a, size - 7, 0);
    PlaceHorizontalSeparator(m, a, 7, 0);
    PlaceHorizontalSeparator(m, a, 7, size - 8);
    PlaceHorizontalSeparator(m, a, size - 8, 0);
    PlaceVerticalSeparator(m, a, 0, 7);
    PlaceVerticalSeparator(m, a, size - 7, 7);
    PlaceVerticalSeparator(m, a, 0, size - 8);
}

void QrSymbolBuilder::PlaceAlignmentPattern(QrMatrix& m, QrMatrix& a, int32_t row, int32_t column) {
    const auto& p = T::AlignmentPattern();
    CheckShape(p, 5, 5);
    for (int32_t r = 0; r < 5; ++r) {
        for (int32_t c = 0; c < 5; ++c) {
            // All 25 modules are tested before the first is drawn, so an overlap throws with both
            // matrices unchanged.
            if (Get(a, row + r, column + c)) {
                throw BarcodeException("A QR Code alignment pattern overlaps an assigned module.");
            }
        }
    }
    Draw(m, a, p, row, column);
}

void QrSymbolBuilder::PlaceAlignmentPatterns(QrMatrix& m, QrMatrix& a, int32_t version) {
    if (version < 2) return;
    const auto& centres = T::AlignmentCentres(version);
    for (int32_t r : centres) {
        if (r < 0) continue;
        for (int32_t c : centres) {
            // Must run after the finder patterns, whose marks rule out the centres in those
            // corners: version 2 has centres 6 and 18, and only (18, 18) is drawn. It must also
            // run before the timing patterns, or centres on row or column 6 would look taken from
            // version 7 on.
            if (c < 0 || Get(a, r, c)) continue;
            PlaceAlignmentPattern(m, a, r - 2, c - 2);
        }
    }
}

void QrSymbolBuilder::PlaceTimingPatterns(QrMatrix& m, QrMatrix& a) {
    const int32_t size = Size(m);
    // Runs between the separators, dark on even positions. Modules already taken by alignment
    // patterns crossing row or column 6 are left alone.
    for (int32_t i = 8; i <= size - 9; ++i) {
        const bool dark = i % 2 == 0;
        if (!Get(a, 6, i)) Put(m, a, 6, i, dark);
        if (!Get(a, i, 6)) Put(m, a, i, 6, dark);
    }
}

// Besides setting the colours, this marks the format modules as taken, so it has to come before
// the data.
void QrSymbolBuilder::PlaceFormatInformation(QrMatrix& m, QrMatrix& a, int32_t level, int32_t mask) {
    const int32_t bits = FormatInformation(level, mask);
    ForEachFormatModule(Size(m), [&](int32_t k, int32_t r, int32_t c) { Put(m, a, r, c, ((bits >> k) & 1) != 0); });
}

void QrSymbolBuilder::PlaceVersionInformation(QrMatrix& m, QrMatrix& a, int32_t version) {
    if (version < 7) return;
    const int32_t size = Size(m);
    const int32_t bits = VersionInformation(version);
    for (int32_t j = 0; j < 6; ++j) {
        for (int32_t k = 0; k < 3; ++k) {
            // Bit 3 * j + k goes to two mirrored places. In version 7, of size 45, bit 5 (j = 1, k
            // = 2) lands at (36, 1) and (1, 36).
            const bool dark = ((bits >> (3 * j + k)) & 1) != 0;
            Put(m, a, size - 11 + k, j, dark);
            Put(m, a, j, size - 11 + k, dark);
        }
    }
}

void QrSymbolBuilder::PlaceData(QrMatrix& m, QrMatrix& a, std::u16string_view bits, int32_t mask) {
    size_t next = 0;
    ForEachDataModule(a, [&](int32_t row, int32_t c) {
        // When the bits run out, the remaining modules count as light but are still masked below.
        bool dark = next < bits.size() && bits[next] == u'1';
        if (next < bits.size()) ++next;
        if (MaskCondition(mask, row, c)) dark = !dark;
        Put(m, a, row, c, dark);
    });
}

// BestMask lays out the same patterns in the same order to score the masks, so a change to the
// steps here has to be made there as well.
void QrSymbolBuilder::BuildMatrix(std::u16string_view bits, int32_t level, int32_t version, int32_t mask,
                                  QrMatrix& modules, QrMatrix& assigned) {
    T::CheckVersion(version);
    T::CheckLevel(level);
    const int32_t size = T::SymbolSize(version);
    // Matrices of the right size are reused; only the number of rows is compared.
    if (Size(modules) != size || Size(assigned) != size) {
        modules = NewMatrix(size);
        assigned = NewMatrix(size);
    }
    // Clearing is needed on reuse: marks left from an earlier symbol would make the alignment and
    // timing steps skip modules.
    for (auto& row : modules) row.SetAll(false);
    for (auto& row : assigned) row.SetAll(false);
    PlaceFinderPatterns(modules, assigned);
    // This single module beside the lower left finder is dark in every symbol; in version 1 it is
    // at row 13, column 8.
    Put(modules, assigned, size - 8, 8, true);
    PlaceAlignmentPatterns(modules, assigned, version);
    PlaceTimingPatterns(modules, assigned);
    PlaceFormatInformation(modules, assigned, level, mask);
    PlaceVersionInformation(modules, assigned, version);
    PlaceData(modules, assigned, bits, mask);
}

std::u16string QrSymbolBuilder::ToPattern(const QrMatrix& m) {
    const int32_t size = Size(m);
    std::u16string out;
    // Each row takes one extra character for its line break, so size 21 needs 21 * 22 = 462.
    out.reserve(static_cast<size_t>(size) * static_cast<size_t>(size + 1));
    for (int32_t r = 0; r < size; ++r) {
        for (int32_t c = 0; c < size; ++c) out += Get(m, r, c) ? u'1' : u'0';
        out += u'\n';
    }
    return out;
}

}  // namespace zelkar::generation
