#include "fonts/sfnt_tables.hpp"

#include <algorithm>

#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

namespace {

// Fails before allocating when count records of size bytes cannot fit in the
// bytes left in the stream.
void RequireBytes(BigEndianReader& reader, int64_t count, int64_t size, const char* what) {
    if (count < 0 || count * size > reader.Remaining())
        throw EndOfDataException(std::string("The ") + what + " runs past the end of the font data.");
}

std::vector<uint8_t> StreamBytes(MemoryStream& stream) { return stream.ToArray(); }

// One range of the OS/2 Unicode range bits.
struct UnicodeBitRange {
    int32_t first, last, bit;
};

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
static_assert(std::size(kUnicodeRanges) == 169);

struct UnicodeRangeIndex {
    std::vector<int32_t> bounds;  // first, last, first, last, ...
    std::vector<int32_t> bits;    // one per range
};

const UnicodeRangeIndex& RangeIndex() {
    static const UnicodeRangeIndex index = [] {
        std::vector<UnicodeBitRange> sorted(std::begin(kUnicodeRanges), std::end(kUnicodeRanges));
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

constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// ---------------------------------------------------------------- value types

int32_t UnicodeRangeSet::GetHashCode() const {
    uint32_t h = r1 * 397u ^ r2;
    h = h * 397u ^ r3;
    h = h * 397u ^ r4;
    return static_cast<int32_t>(h);
}

bool UnicodeRangeSet::Covers(int32_t codePoint) const {
    const auto& index = RangeIndex();
    const auto& bounds = index.bounds;
    const auto it = std::lower_bound(bounds.begin(), bounds.end(), codePoint);
    const auto q = static_cast<size_t>(it - bounds.begin());
    int32_t bit;
    if (it != bounds.end() && *it == codePoint) {
        bit = index.bits[q / 2];
    } else if (q > bounds.size() - 1) {
        return false;
    } else if (q % 2 == 1) {
        bit = index.bits[(q - 1) / 2];
    } else if (q > 0) {
        return false;
    } else {
        bit = index.bits[0];
    }
    const uint32_t words[4] = {r1, r2, r3, r4};
    const uint32_t word = words[std::min(bit / 32, 3)];
    return (word & (1u << (bit % 32))) != 0;
}

int32_t CodePageRange::GetHashCode() const { return static_cast<int32_t>(r2 ^ (r1 * 397u)); }

bool Panose::Equals(const Panose* other) const {
    if (other == nullptr) return false;
    if (other == this) return true;
    return bytes == other->bytes;
}

int32_t Panose::GetHashCode() const {
    uint32_t h = 0;
    for (uint8_t b : bytes) h = (h * 397u) ^ b;
    return static_cast<int32_t>(h);
}

std::u16string DecodeWindows1252(std::span<const uint8_t> bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (uint8_t b : bytes) out.push_back(b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char16_t{b});
    return out;
}

// ---------------------------------------------------------------- head, hhea, vhea, maxp

HeadTable HeadTable::Read(BigEndianReader& r) {
    HeadTable t;
    t.version = r.ReadUInt32();
    if (t.version != 0x00010000) throw NotSupportedException("Unsupported head table version.");
    t.fontRevision = r.ReadUInt32();
    t.checkSumAdjustment = r.ReadUInt32();
    t.magicNumber = r.ReadUInt32();
    if (t.magicNumber != 0x5F0F3CF5) throw NotSupportedException("The head table has a wrong magic number.");
    t.flags = r.ReadUInt16();
    t.unitsPerEm = r.ReadUInt16();
    t.created = r.ReadInt64();
    t.modified = r.ReadInt64();
    t.xMin = r.ReadInt16();
    t.yMin = r.ReadInt16();
    t.xMax = r.ReadInt16();
    t.yMax = r.ReadInt16();
    t.macStyle = r.ReadUInt16();
    t.lowestRecPPEM = r.ReadUInt16();
    t.fontDirectionHint = r.ReadInt16();
    t.indexToLocFormat = r.ReadInt16();
    t.glyphDataFormat = r.ReadInt16();
    return t;
}

HheaTable HheaTable::Read(BigEndianReader& r) {
    HheaTable t;
    t.version = r.ReadUInt32();
    if (t.version != 0x00010000) throw NotSupportedException("Unsupported hhea table version.");
    t.ascender = r.ReadInt16();
    t.descender = r.ReadInt16();
    t.lineGap = r.ReadInt16();
    t.advanceWidthMax = r.ReadUInt16();
    t.minLeftSideBearing = r.ReadInt16();
    t.minRightSideBearing = r.ReadInt16();
    t.xMaxExtent = r.ReadInt16();
    t.caretSlopeRise = r.ReadInt16();
    t.caretSlopeRun = r.ReadInt16();
    t.caretOffset = r.ReadInt16();
    for (auto& v : t.reserved) v = r.ReadInt16();
    t.metricDataFormat = r.ReadInt16();
    t.numberOfHMetrics = r.ReadUInt16();
    return t;
}

std::vector<uint8_t> HheaTable::ToBytes() const {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteUInt32(version);
    for (int32_t v : {int32_t{ascender}, int32_t{descender}, int32_t{lineGap}, int32_t{advanceWidthMax},
                      int32_t{minLeftSideBearing}, int32_t{minRightSideBearing}, int32_t{xMaxExtent},
                      int32_t{caretSlopeRise}, int32_t{caretSlopeRun}, int32_t{caretOffset}, int32_t{reserved[0]},
                      int32_t{reserved[1]}, int32_t{reserved[2]}, int32_t{reserved[3]}, int32_t{metricDataFormat},
                      int32_t{numberOfHMetrics}})
        w.WriteInt16(v);
    return StreamBytes(ms);
}

VheaTable VheaTable::Read(BigEndianReader& r) {
    VheaTable t;
    t.version = r.ReadUInt32();
    if (t.version != 0x00010000 && t.version != 0x00011000 && t.version != 0x00010001)
        throw NotSupportedException("Unsupported vhea table version.");
    t.ascent = r.ReadInt16();
    t.descent = r.ReadInt16();
    t.lineGap = r.ReadInt16();
    t.advanceHeightMax = r.ReadUInt16();
    t.minTopSideBearing = r.ReadInt16();
    t.minBottomSideBearing = r.ReadInt16();
    t.yMaxExtent = r.ReadInt16();
    t.caretSlopeRise = r.ReadInt16();
    t.caretSlopeRun = r.ReadInt16();
    t.caretOffset = r.ReadInt16();
    for (auto& v : t.reserved) v = r.ReadInt16();
    t.metricDataFormat = r.ReadInt16();
    t.numOfLongVerMetrics = r.ReadUInt16();
    return t;
}

MaxpTable MaxpTable::Read(BigEndianReader& r) {
    MaxpTable t;
    t.version = r.ReadUInt32();
    t.numGlyphs = r.ReadUInt16();
    if (t.version == 0x00005000) return t;
    if (t.version != 0x00010000) throw NotSupportedException("Unsupported maxp table version.");
    for (uint16_t* f : {&t.maxPoints, &t.maxContours, &t.maxCompositePoints, &t.maxCompositeContours, &t.maxZones,
                        &t.maxTwilightPoints, &t.maxStorage, &t.maxFunctionDefs, &t.maxInstructionDefs,
                        &t.maxStackElements, &t.maxSizeOfInstructions, &t.maxComponentElements,
                        &t.maxComponentDepth})
        *f = r.ReadUInt16();
    return t;
}

std::vector<uint8_t> MaxpTable::ToBytes() const {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteUInt32(version);
    w.WriteInt16(numGlyphs);
    if (version != 0x00005000) {
        for (uint16_t f : {maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones,
                           maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements,
                           maxSizeOfInstructions, maxComponentElements, maxComponentDepth})
            w.WriteInt16(f);
    }
    return StreamBytes(ms);
}

// ---------------------------------------------------------------- OS/2

Os2Table Os2Table::Read(BigEndianReader& r) {
    Os2Table t;
    t.version = r.ReadUInt16();
    t.xAvgCharWidth = r.ReadInt16();
    t.usWeightClass = r.ReadUInt16();
    t.usWidthClass = r.ReadUInt16();
    t.fsType = r.ReadUInt16();
    for (int16_t* f : {&t.ySubscriptXSize, &t.ySubscriptYSize, &t.ySubscriptXOffset, &t.ySubscriptYOffset,
                       &t.ySuperscriptXSize, &t.ySuperscriptYSize, &t.ySuperscriptXOffset, &t.ySuperscriptYOffset,
                       &t.yStrikeoutSize, &t.yStrikeoutPosition, &t.sFamilyClass})
        *f = r.ReadInt16();
    t.panose.bytes = r.ReadBytes(10);
    t.unicodeRange.r1 = r.ReadUInt32();
    t.unicodeRange.r2 = r.ReadUInt32();
    t.unicodeRange.r3 = r.ReadUInt32();
    t.unicodeRange.r4 = r.ReadUInt32();
    for (auto& b : t.achVendID) b = r.ReadByte();
    t.fsSelection = r.ReadUInt16();
    t.usFirstCharIndex = r.ReadUInt16();
    t.usLastCharIndex = r.ReadUInt16();
    t.sTypoAscender = r.ReadInt16();
    t.sTypoDescender = r.ReadInt16();
    t.sTypoLineGap = r.ReadInt16();
    t.usWinAscent = r.ReadInt16();
    t.usWinDescent = r.ReadInt16();
    if (t.usWinAscent + t.usWinDescent == 0)
        throw InvalidOperationException("The OS/2 table has a zero usWinAscent + usWinDescent.");
    if (t.version >= 1) {
        t.codePageRange.r1 = r.ReadUInt32();
        t.codePageRange.r2 = r.ReadUInt32();
    }
    if (t.version >= 2) {
        t.sxHeight = r.ReadInt16();
        t.sCapHeight = r.ReadInt16();
        t.usDefaultChar = r.ReadUInt16();
        t.usBreakChar = r.ReadUInt16();
        t.usMaxContext = r.ReadUInt16();
    }
    return t;
}

int32_t Os2Table::GetStyleBits() const {
    int32_t bits = 0;
    if (fsSelection & 0x0001) bits |= 2;
    if (fsSelection & 0x0002) bits |= 4;
    if (fsSelection & 0x0010) bits |= 8;
    if (fsSelection & 0x0020) bits |= 1;
    return bits;
}

void Os2Table::PrepareForSubset() {
    if (fsSelection < 64) return;
    if (version <= 1)
        fsSelection &= 0x3F;
    else
        version = 4;
}

std::vector<uint8_t> Os2Table::ToBytes() const {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteInt16(version);
    w.WriteInt16(xAvgCharWidth);
    w.WriteInt16(usWeightClass);
    w.WriteInt16(usWidthClass);
    w.WriteInt16(fsType);
    for (int16_t f : {ySubscriptXSize, ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset, ySuperscriptXSize,
                      ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset, yStrikeoutSize, yStrikeoutPosition,
                      sFamilyClass})
        w.WriteInt16(f);
    std::vector<uint8_t> pan = panose.bytes;
    pan.resize(10, 0);
    w.WriteBytes(pan);
    w.WriteUInt32(unicodeRange.r1);
    w.WriteUInt32(unicodeRange.r2);
    w.WriteUInt32(unicodeRange.r3);
    w.WriteUInt32(unicodeRange.r4);
    w.WriteBytes(achVendID);
    w.WriteInt16(fsSelection);
    w.WriteInt16(usFirstCharIndex);
    w.WriteInt16(usLastCharIndex);
    for (int16_t f : {sTypoAscender, sTypoDescender, sTypoLineGap, usWinAscent, usWinDescent}) w.WriteInt16(f);
    if (version != 0) {
        w.WriteUInt32(codePageRange.r1);
        w.WriteUInt32(codePageRange.r2);
    }
    if (version > 1) {
        w.WriteInt16(sxHeight);
        w.WriteInt16(sCapHeight);
        w.WriteInt16(usDefaultChar);
        w.WriteInt16(usBreakChar);
        w.WriteInt16(usMaxContext);
    }
    return StreamBytes(ms);
}

// ---------------------------------------------------------------- hmtx, vmtx

HmtxTable HmtxTable::Read(BigEndianReader& r, int32_t longMetricCount, int32_t numGlyphs) {
    if (longMetricCount < 0 || numGlyphs < longMetricCount)
        throw ArgumentOutOfRangeException("The font has fewer glyphs than long metrics.");
    RequireBytes(r, longMetricCount, 4, "metrics table");
    HmtxTable t;
    t.advances_.resize(static_cast<size_t>(longMetricCount));
    t.bearings_.resize(static_cast<size_t>(longMetricCount));
    for (int32_t i = 0; i < longMetricCount; ++i) {
        t.advances_[static_cast<size_t>(i)] = r.ReadUInt16();
        t.bearings_[static_cast<size_t>(i)] = r.ReadInt16();
    }
    const int32_t extra = numGlyphs - longMetricCount;
    RequireBytes(r, extra, 2, "metrics table");
    t.extraBearings_.resize(static_cast<size_t>(extra));
    for (auto& v : t.extraBearings_) v = r.ReadInt16();
    return t;
}

int32_t HmtxTable::GetMetric(int32_t glyph) const {
    const auto n = static_cast<int32_t>(advances_.size());
    if (glyph < 0 || n == 0) throw IndexOutOfRangeException("The font has no metric for the glyph.");
    uint16_t advance;
    int16_t bearing;
    if (glyph < n) {
        advance = advances_[static_cast<size_t>(glyph)];
        bearing = bearings_[static_cast<size_t>(glyph)];
    } else {
        advance = advances_.back();
        bearing = CheckedAt(extraBearings_, glyph - n);
    }
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(bearing)) << 16) | advance);
}

VmtxTable VmtxTable::Read(BigEndianReader& r, int32_t longMetricCount, int32_t numGlyphs) {
    VmtxTable t;
    if (numGlyphs - longMetricCount < 1) {
        // No extra array; only the long metrics are read.
        t.metrics_ = HmtxTable::Read(r, longMetricCount, longMetricCount);
    } else {
        t.metrics_ = HmtxTable::Read(r, longMetricCount, numGlyphs);
    }
    return t;
}

// ---------------------------------------------------------------- post

PostTable PostTable::Read(BigEndianReader& r, uint32_t tableLength) {
    const int64_t start = r.Position();
    const int64_t end = start + tableLength;
    PostTable t;
    t.version = r.ReadUInt32();
    t.italicAngle = r.ReadUInt32();
    t.underlinePosition = r.ReadInt16();
    t.underlineThickness = r.ReadInt16();
    t.isFixedPitch = r.ReadUInt32();
    t.minMemType42 = r.ReadUInt32();
    t.maxMemType42 = r.ReadUInt32();
    t.minMemType1 = r.ReadUInt32();
    t.maxMemType1 = r.ReadUInt32();
    if (t.version == 0x00010000 || t.version == 0x00030000) return t;
    if (t.version != 0x00020000) throw InvalidOperationException("Unsupported post table version.");
    t.numGlyphs = r.ReadUInt16();
    RequireBytes(r, t.numGlyphs, 2, "post table");
    t.glyphNameIndex.resize(t.numGlyphs);
    int32_t maxIndex = -1;
    for (auto& v : t.glyphNameIndex) {
        v = r.ReadUInt16();
        if (v < 32768) maxIndex = std::max<int32_t>(maxIndex, v);
    }
    const int32_t extraNames = maxIndex >= 258 ? maxIndex - 257 : 0;
    for (int32_t i = 0; i < extraNames && r.Position() < end && r.Remaining() > 0; ++i) {
        const int64_t declared = r.ReadByte();
        const int64_t len = std::min<int64_t>(declared, r.Remaining());
        const auto bytes = r.ReadBytes(len);
        t.names.emplace_back(bytes.begin(), bytes.end());
    }
    return t;
}

void PostTable::PrepareForSubset(const std::map<int32_t, int32_t>& glyphMap) {
    minMemType42 = maxMemType42 = minMemType1 = maxMemType1 = 0;
    if (version == 0x00010000 || version == 0x00030000) return;
    if (version != 0x00020000) throw InvalidOperationException("Unsupported post table version.");
    std::vector<uint16_t> newIndex(glyphMap.size(), 0);
    std::vector<std::string> newNames;
    for (const auto& [oldGlyph, newGlyph] : glyphMap) {
        uint16_t index = oldGlyph >= 0 && static_cast<size_t>(oldGlyph) < glyphNameIndex.size()
                             ? glyphNameIndex[static_cast<size_t>(oldGlyph)]
                             : 0;
        if (index >= 258 && index <= 32767) {
            const size_t nameIndex = index - 258u;
            if (nameIndex < names.size()) {
                index = static_cast<uint16_t>(258 + newNames.size());
                newNames.push_back(names[nameIndex]);
            } else {
                index = 0;
            }
        }
        CheckedAt(newIndex, newGlyph) = index;
    }
    glyphNameIndex = std::move(newIndex);
    names = std::move(newNames);
    numGlyphs = static_cast<uint16_t>(glyphNameIndex.size());
}

std::vector<uint8_t> PostTable::ToBytes() const {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteUInt32(version);
    w.WriteUInt32(italicAngle);
    w.WriteInt16(underlinePosition);
    w.WriteInt16(underlineThickness);
    for (uint32_t f : {isFixedPitch, minMemType42, maxMemType42, minMemType1, maxMemType1}) w.WriteUInt32(f);
    if (version == 0x00020000) {
        w.WriteInt16(numGlyphs);
        for (uint16_t v : glyphNameIndex) w.WriteInt16(v);
        for (const auto& name : names) {
            if (name.size() > 255) throw InvalidOperationException("A glyph name is longer than 255 characters.");
            w.WriteByte(static_cast<uint8_t>(name.size()));
            w.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
        }
    }
    return StreamBytes(ms);
}

// ---------------------------------------------------------------- kern, hdmx

KernTable KernTable::Read(BigEndianReader& r, uint32_t tableLength) {
    KernTable t;
    // Everything read stays inside the table's own bytes.
    const int64_t tableStart = r.Position();
    const int64_t end = std::min(tableStart + int64_t{tableLength}, r.Length());
    if (end - tableStart < 4) return t;
    r.ReadUInt16();  // version
    const uint16_t nTables = r.ReadUInt16();
    constexpr int64_t kHeader = 6, kFormat0Header = 14, kPair = 6;
    for (uint16_t i = 0; i < nTables; ++i) {
        const int64_t start = r.Position();
        if (end - start < kHeader) break;
        r.ReadUInt16();  // subtable version
        const uint16_t length = r.ReadUInt16();
        const uint16_t coverage = r.ReadUInt16();
        // The last subtable's length may be wrong in large tables (it overflows
        // 16 bits); nothing follows it, so the table's end bounds it instead.
        const bool last = i + 1 == nTables;
        if (!last && (length < kHeader || start + length > end)) break;
        const int64_t subtableEnd = last ? end : start + length;
        const bool horizontal = (coverage & 0x0001) != 0;
        const bool minimum = (coverage & 0x0002) != 0;
        const bool crossStream = (coverage & 0x0004) != 0;
        if ((coverage >> 8) == 0 && horizontal && !minimum && !crossStream && subtableEnd - start >= kFormat0Header) {
            const uint16_t nPairs = r.ReadUInt16();
            r.Skip(6);
            const int64_t fit = (subtableEnd - r.Position()) / kPair;
            const int64_t count = std::min<int64_t>(nPairs, fit);
            t.pairs.reserve(t.pairs.size() + static_cast<size_t>(count));
            for (int64_t p = 0; p < count; ++p) {
                const int32_t left = r.ReadUInt16();
                const int32_t right = r.ReadUInt16();
                t.pairs[KerningPairKey{left, right}] = r.ReadInt16();
            }
        }
        if (last) break;
        r.Seek(start + length);
    }
    return t;
}

HdmxTable HdmxTable::Read(BigEndianReader& r, int32_t numGlyphs) {
    HdmxTable t;
    t.version = r.ReadUInt16();
    t.numRecords = r.ReadInt16();
    t.sizeDeviceRecord = r.ReadInt32();
    if (t.numRecords < 0 || static_cast<int64_t>(t.sizeDeviceRecord) < int64_t{numGlyphs} + 2)
        throw InvalidOperationException("The hdmx table is malformed.");
    RequireBytes(r, t.numRecords, t.sizeDeviceRecord, "hdmx table");
    t.records.resize(static_cast<size_t>(t.numRecords));
    for (auto& rec : t.records) {
        rec.pixelSize = r.ReadByte();
        rec.maxWidth = r.ReadByte();
        rec.widths = r.ReadBytes(numGlyphs);
        r.Skip(int64_t{t.sizeDeviceRecord} - numGlyphs - 2);
    }
    return t;
}

// ---------------------------------------------------------------- name

void NamePlatformSet::Set(int32_t nameId, int32_t language, std::u16string value) {
    auto& list = names_[nameId];
    for (auto& entry : list) {
        if (entry.first == language) {
            entry.second = std::move(value);
            return;
        }
    }
    list.emplace_back(language, std::move(value));
}

const std::u16string* NamePlatformSet::Find(int32_t nameId, int32_t language) const {
    const auto it = names_.find(nameId);
    if (it == names_.end()) return nullptr;
    for (const auto& entry : it->second)
        if (entry.first == language) return &entry.second;
    return nullptr;
}

const std::u16string* NamePlatformSet::First(int32_t nameId) const {
    const auto it = names_.find(nameId);
    if (it == names_.end() || it->second.empty()) return nullptr;
    return &it->second.front().second;
}

std::vector<std::u16string> NamePlatformSet::All(int32_t nameId) const {
    std::vector<std::u16string> out;
    const auto it = names_.find(nameId);
    if (it != names_.end())
        for (const auto& entry : it->second) out.push_back(entry.second);
    return out;
}

std::optional<std::u16string> NameTable::GetName(int32_t nameId) const {
    if (const auto* s = windows.Find(nameId, 1033)) return *s;
    if (const auto* s = windows.First(nameId)) return *s;
    if (const auto* s = macintosh.Find(nameId, 0)) return *s;
    if (const auto* s = macintosh.First(nameId)) return *s;
    if (const auto* s = unicode.First(nameId)) return *s;
    return std::nullopt;
}

std::u16string NameTable::GetRequiredName(int32_t nameId) const {
    auto name = GetName(nameId);
    if (!name) throw InvalidOperationException("The font has no name with id " + std::to_string(nameId) + ".");
    return *std::move(name);
}

std::vector<std::u16string> NameTable::GetAllNames(int32_t nameId) const {
    auto names = windows.All(nameId);
    if (names.empty()) names = macintosh.All(nameId);
    if (names.empty()) names = unicode.All(nameId);
    return names;
}

}  // namespace zelkar::fonts
