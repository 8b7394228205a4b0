#pragma once
// Readers of the sfnt tables that carry a face's metrics, names and kerning,
// and the small value types built from them.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fonts/big_endian_reader.hpp"
#include "fonts/cff_stream.hpp"

namespace zelkar::fonts {

// The four ulUnicodeRange words of OS/2.
struct UnicodeRangeSet {
    uint32_t r1 = 0, r2 = 0, r3 = 0, r4 = 0;
    bool operator==(const UnicodeRangeSet&) const = default;
    int32_t GetHashCode() const;
    // Whether the bit of the OS/2 range holding the code point is set.
    bool Covers(int32_t codePoint) const;
};

struct CodePageRange {
    uint32_t r1 = 0, r2 = 0;
    bool operator==(const CodePageRange&) const = default;
    int32_t GetHashCode() const;
    bool IsSymbol() const { return (r1 & 0x80000000u) != 0; }
};

// The ten PANOSE bytes.
struct Panose {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(10, 0);
    bool Equals(const Panose* other) const;
    int32_t GetHashCode() const;
};

struct KerningPairKey {
    int32_t left = 0;
    int32_t right = 0;
    bool operator==(const KerningPairKey&) const = default;
    int32_t GetHashCode() const { return left ^ static_cast<int32_t>(static_cast<uint32_t>(right) * 397u); }
};

struct KerningPairKeyHash {
    size_t operator()(const KerningPairKey& k) const { return static_cast<uint32_t>(k.GetHashCode()); }
};

using KerningPairMap = std::unordered_map<KerningPairKey, int16_t, KerningPairKeyHash>;

struct HeadTable {
    uint32_t version = 0, fontRevision = 0, checkSumAdjustment = 0, magicNumber = 0;
    uint16_t flags = 0, unitsPerEm = 0;
    int64_t created = 0, modified = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t macStyle = 0, lowestRecPPEM = 0;
    int16_t fontDirectionHint = 0, indexToLocFormat = 0, glyphDataFormat = 0;

    static HeadTable Read(BigEndianReader& reader);
    int32_t GetStyleBits() const { return macStyle & 7; }
};

// hhea and vhea share one layout.
struct HheaTable {
    uint32_t version = 0;
    int16_t ascender = 0, descender = 0, lineGap = 0;
    uint16_t advanceWidthMax = 0;
    int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
    int16_t caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
    std::array<int16_t, 4> reserved{};
    int16_t metricDataFormat = 0;
    uint16_t numberOfHMetrics = 0;

    static HheaTable Read(BigEndianReader& reader);
    std::vector<uint8_t> ToBytes() const;
};

struct VheaTable {
    uint32_t version = 0;
    int16_t ascent = 0, descent = 0, lineGap = 0;
    uint16_t advanceHeightMax = 0;
    int16_t minTopSideBearing = 0, minBottomSideBearing = 0, yMaxExtent = 0;
    int16_t caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
    std::array<int16_t, 4> reserved{};
    int16_t metricDataFormat = 0;
    uint16_t numOfLongVerMetrics = 0;

    static VheaTable Read(BigEndianReader& reader);
};

struct MaxpTable {
    uint32_t version = 0;
    uint16_t numGlyphs = 0;
    uint16_t maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0, maxZones = 0,
             maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0,
             maxStackElements = 0, maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;

    static MaxpTable Read(BigEndianReader& reader);
    std::vector<uint8_t> ToBytes() const;
};

struct Os2Table {
    uint16_t version = 0;
    int16_t xAvgCharWidth = 0;
    uint16_t usWeightClass = 0, usWidthClass = 0, fsType = 0;
    int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0;
    int16_t ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0, ySuperscriptYOffset = 0;
    int16_t yStrikeoutSize = 0, yStrikeoutPosition = 0, sFamilyClass = 0;
    Panose panose;
    UnicodeRangeSet unicodeRange;
    std::array<uint8_t, 4> achVendID{};
    uint16_t fsSelection = 0, usFirstCharIndex = 0, usLastCharIndex = 0;
    int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0, usWinAscent = 0, usWinDescent = 0;
    CodePageRange codePageRange;
    int16_t sxHeight = 0, sCapHeight = 0;
    uint16_t usDefaultChar = 0, usBreakChar = 0, usMaxContext = 0;

    static Os2Table Read(BigEndianReader& reader);
    int32_t GetStyleBits() const;
    bool IsMiddleEastCharset(int32_t charset) const { return version == 0 && (fsSelection >> 8) == charset; }
    void PrepareForSubset();
    std::vector<uint8_t> ToBytes() const;
};

// Long metrics (advance, side bearing) followed by extra side bearings;
// serves hmtx and vmtx.
class HmtxTable {
public:
    static HmtxTable Read(BigEndianReader& reader, int32_t longMetricCount, int32_t numGlyphs);
    // Advance in the low 16 bits, side bearing in the high 16 bits.
    int32_t GetMetric(int32_t glyph) const;
    int32_t LongMetricCount() const { return static_cast<int32_t>(advances_.size()); }

private:
    friend class VmtxTable;
    std::vector<uint16_t> advances_;
    std::vector<int16_t> bearings_;
    std::vector<int16_t> extraBearings_;
};

class VmtxTable {
public:
    static VmtxTable Read(BigEndianReader& reader, int32_t longMetricCount, int32_t numGlyphs);
    int32_t GetMetric(int32_t glyph) const { return metrics_.GetMetric(glyph); }

private:
    HmtxTable metrics_;
};

struct PostTable {
    uint32_t version = 0, italicAngle = 0;
    int16_t underlinePosition = 0, underlineThickness = 0;
    uint32_t isFixedPitch = 0, minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;
    uint16_t numGlyphs = 0;
    std::vector<uint16_t> glyphNameIndex;
    std::vector<std::string> names;  // extra names, for indices 258 and up

    static PostTable Read(BigEndianReader& reader, uint32_t tableLength);
    // Renumbers the glyph names for a subset (old glyph id -> new glyph id).
    void PrepareForSubset(const std::map<int32_t, int32_t>& glyphMap);
    std::vector<uint8_t> ToBytes() const;
};

struct KernTable {
    KerningPairMap pairs;
    // Reads only the table's own bytes: a subtable shorter than its header or
    // running past the table ends the reading.
    static KernTable Read(BigEndianReader& reader, uint32_t tableLength);
};

struct HdmxRecord {
    uint8_t pixelSize = 0, maxWidth = 0;
    std::vector<uint8_t> widths;
};

struct HdmxTable {
    uint16_t version = 0;
    int16_t numRecords = 0;
    int32_t sizeDeviceRecord = 0;
    std::vector<HdmxRecord> records;
    static HdmxTable Read(BigEndianReader& reader, int32_t numGlyphs);
};

// Names of one platform: name id -> (language id, string) in record order.
class NamePlatformSet {
public:
    void Set(int32_t nameId, int32_t language, std::u16string value);
    // The string of the language, else none.
    const std::u16string* Find(int32_t nameId, int32_t language) const;
    const std::u16string* First(int32_t nameId) const;
    std::vector<std::u16string> All(int32_t nameId) const;

private:
    std::map<int32_t, std::vector<std::pair<int32_t, std::u16string>>> names_;
};

class NameTable {
public:
    enum : int32_t { kFamily = 1, kSubfamily = 2, kFullName = 4, kVersion = 5, kPostScriptName = 6 };
    NamePlatformSet windows, macintosh, unicode;
    std::u16string versionString;

    std::optional<std::u16string> GetName(int32_t nameId) const;
    // GetName that turns none into an invalid-operation error.
    std::u16string GetRequiredName(int32_t nameId) const;
    std::vector<std::u16string> GetAllNames(int32_t nameId) const;
};

// Decodes the bytes of a Windows-1252 string.
std::u16string DecodeWindows1252(std::span<const uint8_t> bytes);

}  // namespace zelkar::fonts
