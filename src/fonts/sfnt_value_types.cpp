// The value types of sfnt tables: Unicode range sets, code page ranges, Panose
// numbers, and Windows-1252 names.
#include "fonts/sfnt_tables.hpp"

#include <algorithm>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::fonts {

namespace {

// One range of the OS/2 Unicode range bits.
struct UnicodeBitRange {
    // Implements equality, hashing and coverage tests for the small OS/2 value types, and decodes
    // Windows-1252 strings. A coverage test turns a code point into a bit number by binary search
    // and then tests that bit in the four range words. The search runs on a sorted index that
    // RangeIndex builds from the constant table on first use and shares between later calls. Both
    // ends of a range are inclusive.
    int32_t first, last, bit;
};

// Rows are grouped by bit number, not by code point, and several rows may share a bit, as 0x0400
// and 0x0500 do for bit 9. The ranges must not overlap, because the search in Covers relies on a
// flat ascending list of their ends.
constexpr UnicodeBitRange kUnicodeRanges[] = {
    {0x0000, 0x007F, 0},      {0x0080, 0x00FF, 1},      {0x0100, 0x017F, 2},      {0x0180, 0x024F, 3},
    {0x0250, 0x02AF, 4},      {0x1D00, 0x1D7F, 4},      {0x1D80, 0x1DBF, 4},      {0x02B0, 0x02FF, 5},
    {0xA700, 0xA71F, 5},      {0x0300, 0x036F, 6},      {0x1DC0, 0x1DFF, 6},      {0x0370, 0x03FF, 7},
    {0x2C80, 0x2CFF, 8},      {0x0400, 0x04FF, 9},      {0x0500, 0x052F, 9},      {0x2DE0, 0x2DFF, 9},
    {0xA640, 0xA69F, 9},      {0x0530, 0x058F, 10},     {0x0590, 0x05FF, 11},     {0xA500, 0xA63F, 12},
    {0x0600, 0x06FF, 13},     {0x0750, 0x077F, 13},     {0x07C0, 0x07FF, 14},     {0x0900, 0x097F, 15},
    {0x0980, 0x09FF, 16},     {0x0A00, 0x0A7F, 17},     {0x0A80, 0x0AFF, 18},     {0x0B00, 0x0B7F, 19},
    {0x0B80, 0x0BFF, 20},     {0x0C00, 0x0C7F, 21},     {0x0C80, 0x0CFF, 22},     {0x0D00, 0x0D7F, 23},
    {0x0E00, 0x0E7F, 24},     {0x0E80, 0x0EFF, 25},     {0x10A0, 0x10FF, 26},     {0x2D00, 0x2D2F, 26},
    {0x1B00, 0x1B7F, 27},     {0x1100, 0x11FF, 28},     {0x1E00, 0x1EFF, 29},     {0x2C60, 0x2C7F, 29},
    {0xA720, 0xA7FF, 29},     {0x1F00, 0x1FFF, 30},     {0x2000, 0x206F, 31},     {0x2E00, 0x2E7F, 31},
    {0x2070, 0x209F, 32},     {0x20A0, 0x20CF, 33},     {0x20D0, 0x20FF, 34},     {0x2100, 0x214F, 35},
    {0x2150, 0x218F, 36},     {0x2190, 0x21FF, 37},     {0x27F0, 0x27FF, 37},     {0x2900, 0x297F, 37},
    {0x2B00, 0x2BFF, 37},     {0x2200, 0x22FF, 38},     {0x2A00, 0x2AFF, 38},     {0x27C0, 0x27EF, 38},
    {0x2980, 0x29FF, 38},     {0x2300, 0x23FF, 39},     {0x2400, 0x243F, 40},     {0x2440, 0x245F, 41},
    {0x2460, 0x24FF, 42},     {0x2500, 0x257F, 43},     {0x2580, 0x259F, 44},     {0x25A0, 0x25FF, 45},
    {0x2600, 0x26FF, 46},     {0x2700, 0x27BF, 47},     {0x3000, 0x303F, 48},     {0x3040, 0x309F, 49},
    {0x30A0, 0x30FF, 50},     {0x31F0, 0x31FF, 50},     {0x3100, 0x312F, 51},     {0x31A0, 0x31BF, 51},
    {0x3130, 0x318F, 52},     {0xA840, 0xA87F, 53},     {0x3200, 0x32FF, 54},     {0x3300, 0x33FF, 55},
    {0xAC00, 0xD7AF, 56},     {0xD800, 0xDFFF, 57},     {0x10900, 0x1091F, 58},   {0x4E00, 0x9FFF, 59},
    {0x2E80, 0x2EFF, 59},     {0x2F00, 0x2FDF, 59},     {0x2FF0, 0x2FFF, 59},     {0x3400, 0x4DBF, 59},
    {0x20000, 0x2A6DF, 59},   {0x3190, 0x319F, 59},     {0xE000, 0xF8FF, 60},     {0x31C0, 0x31EF, 61},
    {0xF900, 0xFAFF, 61},     {0x2F800, 0x2FA1F, 61},   {0xFB00, 0xFB4F, 62},     {0xFB50, 0xFDFF, 63},
    {0xFE20, 0xFE2F, 64},     {0xFE10, 0xFE1F, 65},     {0xFE30, 0xFE4F, 65},     {0xFE50, 0xFE6F, 66},
    {0xFE70, 0xFEFF, 67},     {0xFF00, 0xFFEF, 68},     {0xFFF0, 0xFFFF, 69},     {0x0F00, 0x0FFF, 70},
    {0x0700, 0x074F, 71},     {0x0780, 0x07BF, 72},     {0x0D80, 0x0DFF, 73},     {0x1000, 0x109F, 74},
    {0x1200, 0x137F, 75},     {0x1380, 0x139F, 75},     {0x2D80, 0x2DDF, 75},     {0x13A0, 0x13FF, 76},
    {0x1400, 0x167F, 77},     {0x1680, 0x169F, 78},     {0x16A0, 0x16FF, 79},     {0x1780, 0x17FF, 80},
    {0x19E0, 0x19FF, 80},     {0x1800, 0x18AF, 81},     {0x2800, 0x28FF, 82},     {0xA000, 0xA48F, 83},
    {0xA490, 0xA4CF, 83},     {0x1700, 0x171F, 84},     {0x1720, 0x173F, 84},     {0x1740, 0x175F, 84},
    {0x1760, 0x177F, 84},     {0x10300, 0x1032F, 85},   {0x10330, 0x1034F, 86},   {0x10400, 0x1044F, 87},
    {0x1D000, 0x1D0FF, 88},   {0x1D100, 0x1D1FF, 88},   {0x1D200, 0x1D24F, 88},   {0x1D400, 0x1D7FF, 89},
    {0xF0000, 0xFFFFD, 90},   {0x100000, 0x10FFFD, 90}, {0xFE00, 0xFE0F, 91},     {0xE0100, 0xE01EF, 91},
    {0xE0000, 0xE007F, 92},   {0x1900, 0x194F, 93},     {0x1950, 0x197F, 94},     {0x1980, 0x19DF, 95},
    {0x1A00, 0x1A1F, 96},     {0x2C00, 0x2C5F, 97},     {0x2D30, 0x2D7F, 98},     {0x4DC0, 0x4DFF, 99},
    {0xA800, 0xA82F, 100},    {0x10000, 0x1007F, 101},  {0x10080, 0x100FF, 101},  {0x10100, 0x1013F, 101},
    {0x10140, 0x1018F, 102},  {0x10380, 0x1039F, 103},  {0x103A0, 0x103DF, 104},  {0x10450, 0x1047F, 105},
    {0x10480, 0x104AF, 106},  {0x10800, 0x1083F, 107},  {0x10A00, 0x10A5F, 108},  {0x1D300, 0x1D35F, 109},
    {0x12000, 0x123FF, 110},  {0x12400, 0x1247F, 110},  {0x1D360, 0x1D37F, 111},  {0x1B80, 0x1BBF, 112},
    {0x1C00, 0x1C4F, 113},    {0x1C50, 0x1C7F, 114},    {0xA880, 0xA8DF, 115},    {0xA900, 0xA92F, 116},
    {0xA930, 0xA95F, 117},    {0xAA00, 0xAA5F, 118},    {0x10190, 0x101CF, 119},  {0x101D0, 0x101FF, 120},
    {0x102A0, 0x102DF, 121},  {0x10280, 0x1029F, 121},  {0x10920, 0x1093F, 121},  {0x1F030, 0x1F09F, 122},
    {0x1F000, 0x1F02F, 122},
};
// Stops the build when a row is lost or added by accident, so a deliberate change to the table has
// to change this count too.
static_assert(std::size(kUnicodeRanges) == 169);

// Range i has its ends at bounds[2 * i] and bounds[2 * i + 1] and its bit at bits[i], so bounds is
// twice as long as bits.
struct UnicodeRangeIndex {
    std::vector<int32_t> bounds;  // first, last, first, last, ...
    std::vector<int32_t> bits;    // one per range
};

const UnicodeRangeIndex& RangeIndex() {
    // A function-local static is initialized once, even with concurrent first calls, and the
    // returned reference stays valid until the program ends.
    static const UnicodeRangeIndex index = [] {
        std::vector<UnicodeBitRange> sorted(std::begin(kUnicodeRanges), std::end(kUnicodeRanges));
        // Sorting by first is enough to make the whole bounds list ascending, because the ranges
        // do not overlap.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const UnicodeBitRange& a, const UnicodeBitRange& b) { return a.first < b.first; });
        UnicodeRangeIndex result;
        for (const auto& r : sorted) {
            result.bounds.push_back(r.first);
            result.bounds.push_back(r.last);
            result.bits.push_back(r.bit);
        }
        return result;
    }();
    return index;
}

// Code points for the bytes 0x80 to 0x9F, where Windows-1252 differs from Latin-1. The five bytes
// without an assigned character, such as 0x81, map to the code point of the same value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// ---------------------------------------------------------------- value types

int32_t UnicodeRangeSet::GetHashCode() const {
    // Multiplication binds tighter than the exclusive or, so r1 = 1 and r2 = 2 give 397 ^ 2 = 399.
    // The arithmetic is unsigned because it may wrap, which would be undefined for signed
    // integers.
    uint32_t h = r1 * 397u ^ r2;
    h = h * 397u ^ r3;
    h = h * 397u ^ r4;
    return static_cast<int32_t>(h);
}

bool UnicodeRangeSet::Covers(int32_t codePoint) const {
    const auto& index = RangeIndex();
    const auto& bounds = index.bounds;
    // Finds the first range end that is not below the code point. Even positions hold the start of
    // a range and odd ones its last code point, so the parity of q tells whether the code point is
    // inside a range or in a gap.
    const auto it = std::lower_bound(bounds.begin(), bounds.end(), codePoint);
    const auto q = static_cast<size_t>(it - bounds.begin());
    int32_t bit;
    if (it != bounds.end() && *it == codePoint) {
        // An exact hit is either end of a range, and halving q gives the range in both cases:
        // positions 2 and 3 both belong to range 1.
        bit = index.bits[q / 2];
    } else if (q > bounds.size() - 1) {
        // The code point lies above the last range, as 0x10FFFE does.
        return false;
    } else if (q % 2 == 1) {
        // The next bound is the end of a range, so the code point is inside it. For 0x0041 the
        // bound is 0x007F at position 1, which gives range 0 and bit 0.
        bit = index.bits[(q - 1) / 2];
    } else if (q > 0) {
        // The next bound starts a range, so the code point falls in a gap. 0x0870, between 0x07FF
        // and 0x0900, is one such case.
        return false;
    } else {
        bit = index.bits[0];
    }
    const uint32_t words[4] = {r1, r2, r3, r4};
    // Each word holds 32 bits. For 0x4E2D the bit is 59, so 59 / 32 = 1 picks r2 and 59 % 32 = 27
    // the bit within it. The largest bit in the table, 122, falls in r4.
    const uint32_t word = words[std::min(bit / 32, 3)];
    return (word & (1u << (bit % 32))) != 0;
}

// Only r1 is multiplied, so swapping the two words normally changes the hash: (1, 0) gives 397 and
// (0, 1) gives 1.
int32_t CodePageRange::GetHashCode() const { return static_cast<int32_t>(r2 ^ (r1 * 397u)); }

bool Panose::Equals(const Panose* other) const {
    if (other == nullptr) return false;
    if (other == this) return true;
    // Compares length as well as content, since bytes is a vector whose size is not fixed at ten.
    return bytes == other->bytes;
}

int32_t Panose::GetHashCode() const {
    uint32_t h = 0;
    // Each step depends on the bytes before it, so order matters: 2 then 11 gives 794 ^ 11 = 785.
    // Leading zeros leave h at 0, so vectors that differ only in these share a hash and need
    // Equals to tell them apart.
    for (uint8_t b : bytes) h = (h * 397u) ^ b;
    return static_cast<int32_t>(h);
}

std::u16string DecodeWindows1252(std::span<const uint8_t> bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // Each byte gives exactly one char16_t, so the reserved size is exact. Byte 0x93 takes entry
    // 0x13 of the table, which is 0x201C, while 0x41 and 0xE9 keep their value.
    for (uint8_t b : bytes) out.push_back(b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char16_t{b});
    return out;
}

}  // namespace zelkar::fonts
