#pragma once
// TrueType glyph data: the loca table, glyph outlines as point lists in an
// em of 20480 units, and the glyf/loca/hmtx writer of TrueType subsets.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "fonts/big_endian_reader.hpp"
#include "fonts/sfnt_font_reader.hpp"
#include "fonts/sfnt_tables.hpp"
#include "util/binary_io.hpp"
#include "util/lists.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {
class AffineMatrix;
}

namespace zelkar::fonts {

struct GlyphPoint {
    int32_t x = 0, y = 0;    // position in output units
    int32_t dx = 0, dy = 0;  // step from the previous point
    bool onCurve = false;
    bool endOfContour = false;
};

// The outline of one glyph: all its contours in one point list. One design
// unit is scale x 20 output units (scale = 1024 / units per em); y grows upward.
class GlyphContour {
public:
    explicit GlyphContour(float scale = 1.0f) : scale_(scale) {}

    std::optional<GlyphPoint> GetPoint(int32_t index) const;
    int32_t Count() const { return static_cast<int32_t>(points_.size()); }
    const std::vector<GlyphPoint>& Points() const { return points_; }

    // x, y are the design-unit step from the previous point, or the position
    // itself for the first point of a glyph.
    void AddPoint(int32_t x, int32_t y, bool onCurve, bool endOfContour, bool first);
    // Moves every stored point so that the minimum corner is (xMin, yMin) scaled.
    void AlignToBoundingBox(int32_t xMin, int32_t yMin);

    float Scale() const { return scale_; }
    int32_t CurrentX() const { return currentX_; }
    int32_t CurrentY() const { return currentY_; }
    int32_t MinX() const { return minX_; }
    int32_t MinY() const { return minY_; }
    // A design-unit value in output units.
    int32_t ToOutputUnits(int32_t value) const;

private:
    std::vector<GlyphPoint> points_;
    int32_t currentX_ = 0, currentY_ = 0;
    int32_t minX_ = 0x7FFFFFFF, minY_ = 0x7FFFFFFF;
    float scale_;
};

// Offsets of every glyph into glyf. Short tables store half the offset.
class LocaTable {
public:
    static LocaTable Read(BigEndianReader& reader, const SfntTableRecord& record, bool shortOffsets);
    // Writes the offsets; short offsets must be even and below 131072.
    void Write(BigEndianWriter& writer) const;

    std::vector<int64_t> offsets;
    bool shortOffsets = false;

    // Offset and byte length of glyph's data; IndexOutOfRangeException without
    // both offsets, FormatException for offsets that run backwards.
    std::pair<int64_t, int64_t> GlyphSpan(int32_t glyph) const;
};

// Reads and rewrites the glyf data of one face; one object per write.
class GlyfTableProcessor {
public:
    GlyfTableProcessor(BigEndianReader& reader, bool shortOffsets) : reader_(reader), shortOffsets_(shortOffsets) {}

    // Writes glyf, loca and hmtx of the glyphs of the map (old -> new ids,
    // new ids 0 .. n - 1), adding composite components to the map.
    // Returns the number of glyphs written.
    int32_t WriteSubset(const SfntTableRecord& loca, const SfntTableRecord& glyf, const HmtxTable& hmtx,
                        IntSortedList<int32_t>& glyphMap);
    std::vector<uint8_t> GlyfBytes() const { return glyf_.ToArray(); }
    std::vector<uint8_t> LocaBytes() const { return loca_.ToArray(); }
    std::vector<uint8_t> HmtxBytes() const { return hmtx_.ToArray(); }
    // Whether the written loca uses short offsets (false when the data outgrew them).
    bool WroteShortOffsets() const { return wroteShort_; }

    // One outline per glyph of the map, keyed by the position in new-id order.
    std::map<int32_t, GlyphContour> ReadOutlines(const SfntTableRecord& loca, const SfntTableRecord& glyf,
                                                 const IntSortedList<int32_t>& glyphMap, int32_t unitsPerEm);
    // Reads a glyph into the outline under the transform (none: identity).
    void ReadGlyph(int32_t glyph, const SfntTableRecord& glyf, GlyphContour& outline,
                   const graphics::AffineMatrix* transform, int depth = 0);

    // Bytes of a component's arguments and transform after its glyph index.
    static int32_t ComponentArgumentSize(uint16_t flags);
    static double ReadF2Dot14(ByteCursor& cursor);

    enum ComponentFlags : uint16_t {
        kArgsAreWords = 0x0001,
        kArgsAreXyValues = 0x0002,
        kHaveScale = 0x0008,
        kMoreComponents = 0x0020,
        kHaveXyScale = 0x0040,
        kHaveTwoByTwo = 0x0080,
        kHaveInstructions = 0x0100,
        kUseMyMetrics = 0x0200,
    };

private:
    // The bytes of one glyph, checked against the glyf table.
    std::vector<uint8_t> GlyphBytes(int32_t glyph, const SfntTableRecord& glyf);
    void ReadSimpleGlyph(ByteCursor& cursor, GlyphContour& outline, const graphics::AffineMatrix& transform);
    void ReadCompositeGlyph(ByteCursor& cursor, const SfntTableRecord& glyf, GlyphContour& outline,
                            const graphics::AffineMatrix& transform, bool topLevel, int depth);

    BigEndianReader& reader_;
    bool shortOffsets_;
    bool wroteShort_ = false;
    LocaTable sourceLoca_;
    MemoryStream glyf_, loca_, hmtx_;
};

}  // namespace zelkar::fonts
