// Glyph contours, the loca table, and the glyf table's glyph bytes and subsets.
#include "fonts/glyph_outline.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/affine_matrix.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/numeric.hpp"

namespace zelkar::fonts {

namespace {

// An exclusive bound: 131072 / 2 is 65536, one more than a 16-bit field holds.
constexpr int64_t kShortLocaLimit = 131072;  // halved offsets must fit 16 bits

// Writes the high byte first, as sfnt tables require. Bits above the low 16 are dropped without an
// error, so the caller has to keep values in range: 0x12345 would be written as 23 45.
void WriteU16(MemoryStream& s, uint32_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    s.Write(b);
}

}  // namespace

// ---------------------------------------------------------------- GlyphContour

std::optional<GlyphPoint> GlyphContour::GetPoint(int32_t index) const {
    // An index outside the list gives an empty optional, not an exception.
    if (index < 0 || index >= Count()) return std::nullopt;
    return points_[static_cast<size_t>(index)];
}

// With 2048 units per em the scale is 0.5, so a value of 100 becomes 50 and then 1000 output
// units.
int32_t GlyphContour::ToOutputUnits(int32_t value) const {
    const float scaled = static_cast<float>(value) * scale_;
    return RoundToInt32(static_cast<double>(scaled) * 20.0);
}

// Keeps a running position in currentX_ and currentY_ that carries over from one component of a
// composite glyph to the next. Steps are scaled and rounded one by one, so a position is the sum
// of rounded steps, which can differ slightly from the rounded sum.
void GlyphContour::AddPoint(int32_t x, int32_t y, bool onCurve, bool endOfContour, bool first) {
    const int32_t rx = ToOutputUnits(x);
    const int32_t ry = ToOutputUnits(y);
    // For a first point the argument is a position, so the step is worked out from the current
    // one: with currentX_ at 300 and rx at 500, dx is 200 and the position becomes 500. Other
    // points pass their step directly.
    const int32_t dx = first ? WrappingSub(rx, currentX_) : rx;
    const int32_t dy = first ? WrappingSub(ry, currentY_) : ry;
    currentX_ = WrappingAdd(currentX_, dx);
    currentY_ = WrappingAdd(currentY_, dy);
    // The minima count every point placed, so that a dropped point the glyph's
    // bounding box was measured with does not make the alignment move the outline.
    minX_ = std::min(minX_, currentX_);
    minY_ = std::min(minY_, currentY_);
    // A contour of one point right after another contour's end draws nothing.
    if (!points_.empty() && points_.back().endOfContour && endOfContour) return;
    // The position was updated before the check above, so the point after a dropped one still
    // lands in the right place; its dx and dy are measured from the dropped point.
    points_.push_back(GlyphPoint{currentX_, currentY_, dx, dy, onCurve, endOfContour});
}

// Call this once, after the last point. It changes the stored positions but not minX_, minY_ or
// the current position, so a second call would shift the outline again by the same amount.
void GlyphContour::AlignToBoundingBox(int32_t xMin, int32_t yMin) {
    if (minX_ == 0x7FFFFFFF) return;  // nothing placed
    // Computed in 64 bits because the difference of two 32-bit values may not fit in 32.
    const int64_t dx = int64_t{ToOutputUnits(xMin)} - minX_;
    const int64_t dy = int64_t{ToOutputUnits(yMin)} - minY_;
    if (dx == 0 && dy == 0) return;
    for (GlyphPoint& p : points_) {
        // Positions beyond the 32-bit range are held at its limit instead of wrapping to the other
        // side.
        p.x = SaturatingCast<int32_t>(static_cast<double>(p.x + dx));
        p.y = SaturatingCast<int32_t>(static_cast<double>(p.y + dy));
    }
}

// ---------------------------------------------------------------- LocaTable

LocaTable LocaTable::Read(BigEndianReader& reader, const SfntTableRecord& record, bool shortOffsets) {
    LocaTable table;
    table.shortOffsets = shortOffsets;
    const int64_t entrySize = shortOffsets ? 2 : 4;
    // The division drops an incomplete last entry: 11 bytes of long offsets give 2 entries, and 8
    // bytes are read.
    const int64_t count = record.length / entrySize;
    reader.Seek(record.offset);
    const std::vector<uint8_t> bytes = reader.ReadBytes(count * entrySize);
    table.offsets.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < table.offsets.size(); ++i) {
        const uint8_t* p = bytes.data() + i * static_cast<size_t>(entrySize);
        // Both forms end up as byte offsets, so later code need not know the format: the short
        // entry 01 00 is 256 and becomes 512. Widening to 64 bits first keeps the shift by 24 from
        // overflowing an int.
        table.offsets[i] = shortOffsets ? ((int64_t{p[0]} << 8) | p[1]) * 2
                                        : (int64_t{p[0]} << 24) | (int64_t{p[1]} << 16) | (int64_t{p[2]} << 8) | p[3];
    }
    return table;
}

// Offsets are checked one at a time while writing, so when one is rejected the earlier ones are
// already in the writer.
void LocaTable::Write(BigEndianWriter& writer) const {
    for (const int64_t o : offsets) {
        if (shortOffsets) {
            if (o < 0 || o >= kShortLocaLimit || (o & 1) != 0)
                throw InvalidOperationException("A glyph offset does not fit a short loca table.");
            writer.WriteUInt16(static_cast<uint16_t>(o / 2));
        } else {
            if (o < 0 || o > 0xFFFFFFFFll) throw InvalidOperationException("A glyph offset does not fit a loca table.");
            writer.WriteUInt32(static_cast<uint32_t>(o));
        }
    }
}

// A glyph's length is the distance to the next offset, so n glyphs need n + 1 offsets. Equal
// neighbours are valid and mean no outline: with offsets 0, 100, 100 glyph 1 yields {100, 0}. The
// end is not compared with the glyf table here; GlyphBytes does that.
std::pair<int64_t, int64_t> LocaTable::GlyphSpan(int32_t glyph) const {
    if (glyph < 0 || static_cast<size_t>(glyph) + 1 >= offsets.size())
        throw IndexOutOfRangeException("Glyph " + std::to_string(glyph) + " is outside the loca table.");
    const int64_t from = offsets[static_cast<size_t>(glyph)];
    const int64_t to = offsets[static_cast<size_t>(glyph) + 1];
    if (to < from) throw FormatException("The loca offsets of glyph " + std::to_string(glyph) + " run backwards.");
    return {from, to - from};
}

// ---------------------------------------------------------------- GlyfTableProcessor

int32_t GlyfTableProcessor::ComponentArgumentSize(uint16_t flags) {
    if (flags & kHaveScale) return (flags & kArgsAreWords) ? 6 : 4;
    // The extra bytes of word arguments over the two that byte arguments take, which are included
    // in the constants below. Word arguments with a two-by-two matrix give 2 + 10 = 12: four for
    // the arguments and eight for the matrix.
    const int32_t args = (flags & kArgsAreWords) ? 2 : 0;
    if (flags & kHaveXyScale) return args + 6;
    if (flags & kHaveTwoByTwo) return args + 10;
    return args + 2;
}

// A signed fixed-point number with 14 fraction bits: 0x4000 is 1.0, 0x2000 is 0.5 and 0xC000 is
// -1.0.
double GlyfTableProcessor::ReadF2Dot14(ByteCursor& cursor) { return cursor.I16BE() / 16384.0; }

// Relies on sourceLoca_, so WriteSubset or ReadOutlines must have loaded the loca table first.
std::vector<uint8_t> GlyfTableProcessor::GlyphBytes(int32_t glyph, const SfntTableRecord& glyf) {
    const auto [offset, length] = sourceLoca_.GlyphSpan(glyph);
    if (offset + length > int64_t{glyf.length})
        throw EndOfDataException("Glyph " + std::to_string(glyph) + " runs past the end of the glyf table.");
    reader_.Seek(int64_t{glyf.offset} + offset);
    return reader_.ReadBytes(length);
}

// Works through newToOld as a queue: composite glyphs append components not yet in the map, and
// the same loop reaches them later, nested composites included. It ends because a glyph is
// appended only when the map lacks it. The output streams are not cleared, hence one object per
// write.
int32_t GlyfTableProcessor::WriteSubset(const SfntTableRecord& loca, const SfntTableRecord& glyf, const HmtxTable& hmtx,
                                        IntSortedList<int32_t>& glyphMap) {
    sourceLoca_ = LocaTable::Read(reader_, loca, shortOffsets_);

    // new -> old; the new ids must number the glyphs 0 .. n - 1.
    std::vector<int32_t> newToOld(static_cast<size_t>(glyphMap.Count()), -1);
    // With n distinct ids all inside 0 to n - 1, no slot can stay at -1. A map of 0 to 0 and 36 to
    // 1 gives {0, 36}.
    for (int32_t i = 0; i < glyphMap.Count(); ++i) {
        const int32_t newId = glyphMap.GetValueAt(i);
        if (newId < 0 || newId >= glyphMap.Count() || newToOld[static_cast<size_t>(newId)] != -1)
            ThrowArgument("glyphMap", "The new glyph ids must number the glyphs 0 to n - 1, each once.");
        newToOld[static_cast<size_t>(newId)] = glyphMap.GetKeyAt(i);
    }

    std::vector<int64_t> newOffsets;
    newOffsets.reserve(16);
    // The size is read again on each pass and the vector is accessed by index, because push_back
    // below can lengthen and reallocate it.
    for (size_t i = 0; i < newToOld.size(); ++i) {
        newOffsets.push_back(glyf_.Length());
        const int32_t old = newToOld[i];
        const auto [offset, length] = sourceLoca_.GlyphSpan(old);
        (void)offset;
        // An empty glyph adds no bytes, so its offset equals the next one and it stays empty in
        // the subset. It still gets its metrics below.
        if (length > 0) {
            const std::vector<uint8_t> bytes = GlyphBytes(old, glyf);
            ByteCursor cursor(bytes);
            const int16_t contours = cursor.I16BE();
            if (contours >= 0) {
                // A simple glyph refers to no other glyph, so its bytes need no renumbering.
                glyf_.Write(bytes);
            } else {
                // Rewinds so that the contour count is copied again with the four bounding box
                // values, ten bytes in all.
                cursor.Seek(0);
                glyf_.Write(cursor.Bytes(10));
                uint16_t flags = 0;
                do {
                    flags = cursor.U16BE();
                    const int32_t component = cursor.U16BE();
                    int32_t newIndex;
                    const int32_t at = glyphMap.IndexOfKey(component);
                    if (at >= 0) {
                        newIndex = glyphMap.GetValueAt(at);
                    } else {
                        // The next free id is the index that push_back is about to fill, so the
                        // map and the vector must grow together. With three glyphs so far, a new
                        // component gets id 3 and is written when i reaches 3.
                        newIndex = static_cast<int32_t>(newToOld.size());
                        glyphMap.Add(component, newIndex);
                        newToOld.push_back(component);
                    }
                    const auto args = cursor.Bytes(static_cast<size_t>(ComponentArgumentSize(flags)));
                    WriteU16(glyf_, flags);
                    WriteU16(glyf_, static_cast<uint32_t>(newIndex));
                    glyf_.Write(args);
                } while (flags & kMoreComponents);
                // These are the flags of the last component, which is why the variable is declared
                // outside the loop.
                if (flags & kHaveInstructions) {
                    const uint16_t count = cursor.U16BE();
                    WriteU16(glyf_, count);
                    glyf_.Write(cursor.Bytes(count));
                }
            }
            // Keeps every glyph start even, as short loca entries store half the offset: a glyph
            // of 37 bytes takes up 38.
            if (glyf_.Length() % 2 != 0) glyf_.WriteByte(0);
        }
        // The low half is written first and is the advance width in hmtx order, the high half the
        // left side bearing. 0xFFF60258 is written as 02 58 FF F6, an advance of 600 and a bearing
        // of -10. Each glyph gets a full pair, even if empty.
        const int32_t metric = hmtx.GetMetric(old);
        WriteU16(hmtx_, static_cast<uint32_t>(metric) & 0xFFFF);
        WriteU16(hmtx_, static_cast<uint32_t>(metric) >> 16);
    }
    // The closing offset, without which the last glyph would have no length.
    newOffsets.push_back(glyf_.Length());
    // Checked after the loop because components may have added glyphs to those the caller asked
    // for.
    if (newToOld.size() > 0xFFFF) throw InvalidOperationException("A subset holds at most 65535 glyphs.");

    LocaTable out;
    out.offsets = std::move(newOffsets);
    // Short offsets reach 131070 bytes; larger subsets switch to long offsets.
    out.shortOffsets = shortOffsets_ && out.offsets.back() < kShortLocaLimit;
    // The indexToLocFormat field of the font's head table has to agree with this value, which may
    // differ from the source font's.
    wroteShort_ = out.shortOffsets;
    BigEndianWriter writer(loca_);
    out.Write(writer);
    return static_cast<int32_t>(out.offsets.size()) - 1;
}

}  // namespace zelkar::fonts
