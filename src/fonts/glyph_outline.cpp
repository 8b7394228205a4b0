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

constexpr int64_t kShortLocaLimit = 131072;  // halved offsets must fit 16 bits

// Simple-glyph flag bits.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

int32_t TruncateToInt32(float v) { return SaturatingCast<int32_t>(std::trunc(v)); }

void WriteU16(MemoryStream& s, uint32_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    s.Write(b);
}

}  // namespace

// ---------------------------------------------------------------- GlyphContour

std::optional<GlyphPoint> GlyphContour::GetPoint(int32_t index) const {
    if (index < 0 || index >= Count()) return std::nullopt;
    return points_[static_cast<size_t>(index)];
}

int32_t GlyphContour::ToOutputUnits(int32_t value) const {
    const float scaled = static_cast<float>(value) * scale_;
    return RoundToInt32(static_cast<double>(scaled) * 20.0);
}

void GlyphContour::AddPoint(int32_t x, int32_t y, bool onCurve, bool endOfContour, bool first) {
    const int32_t rx = ToOutputUnits(x);
    const int32_t ry = ToOutputUnits(y);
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
    points_.push_back(GlyphPoint{currentX_, currentY_, dx, dy, onCurve, endOfContour});
}

void GlyphContour::AlignToBoundingBox(int32_t xMin, int32_t yMin) {
    if (minX_ == 0x7FFFFFFF) return;  // nothing placed
    const int64_t dx = int64_t{ToOutputUnits(xMin)} - minX_;
    const int64_t dy = int64_t{ToOutputUnits(yMin)} - minY_;
    if (dx == 0 && dy == 0) return;
    for (GlyphPoint& p : points_) {
        p.x = SaturatingCast<int32_t>(static_cast<double>(p.x + dx));
        p.y = SaturatingCast<int32_t>(static_cast<double>(p.y + dy));
    }
}

// ---------------------------------------------------------------- LocaTable

LocaTable LocaTable::Read(BigEndianReader& reader, const SfntTableRecord& record, bool shortOffsets) {
    LocaTable table;
    table.shortOffsets = shortOffsets;
    const int64_t entrySize = shortOffsets ? 2 : 4;
    const int64_t count = record.length / entrySize;
    reader.Seek(record.offset);
    const std::vector<uint8_t> bytes = reader.ReadBytes(count * entrySize);
    table.offsets.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < table.offsets.size(); ++i) {
        const uint8_t* p = bytes.data() + i * static_cast<size_t>(entrySize);
        table.offsets[i] = shortOffsets ? ((int64_t{p[0]} << 8) | p[1]) * 2
                                        : (int64_t{p[0]} << 24) | (int64_t{p[1]} << 16) | (int64_t{p[2]} << 8) | p[3];
    }
    return table;
}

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
    const int32_t args = (flags & kArgsAreWords) ? 2 : 0;
    if (flags & kHaveXyScale) return args + 6;
    if (flags & kHaveTwoByTwo) return args + 10;
    return args + 2;
}

double GlyfTableProcessor::ReadF2Dot14(ByteCursor& cursor) { return cursor.I16BE() / 16384.0; }

std::vector<uint8_t> GlyfTableProcessor::GlyphBytes(int32_t glyph, const SfntTableRecord& glyf) {
    const auto [offset, length] = sourceLoca_.GlyphSpan(glyph);
    if (offset + length > int64_t{glyf.length})
        throw EndOfDataException("Glyph " + std::to_string(glyph) + " runs past the end of the glyf table.");
    reader_.Seek(int64_t{glyf.offset} + offset);
    return reader_.ReadBytes(length);
}

int32_t GlyfTableProcessor::WriteSubset(const SfntTableRecord& loca, const SfntTableRecord& glyf, const HmtxTable& hmtx,
                                        IntSortedList<int32_t>& glyphMap) {
    sourceLoca_ = LocaTable::Read(reader_, loca, shortOffsets_);

    // new -> old; the new ids must number the glyphs 0 .. n - 1.
    std::vector<int32_t> newToOld(static_cast<size_t>(glyphMap.Count()), -1);
    for (int32_t i = 0; i < glyphMap.Count(); ++i) {
        const int32_t newId = glyphMap.GetValueAt(i);
        if (newId < 0 || newId >= glyphMap.Count() || newToOld[static_cast<size_t>(newId)] != -1)
            ThrowArgument("glyphMap", "The new glyph ids must number the glyphs 0 to n - 1, each once.");
        newToOld[static_cast<size_t>(newId)] = glyphMap.GetKeyAt(i);
    }

    std::vector<int64_t> newOffsets;
    newOffsets.reserve(16);
    for (size_t i = 0; i < newToOld.size(); ++i) {
        newOffsets.push_back(glyf_.Length());
        const int32_t old = newToOld[i];
        const auto [offset, length] = sourceLoca_.GlyphSpan(old);
        (void)offset;
        if (length > 0) {
            const std::vector<uint8_t> bytes = GlyphBytes(old, glyf);
            ByteCursor cursor(bytes);
            const int16_t contours = cursor.I16BE();
            if (contours >= 0) {
                glyf_.Write(bytes);
            } else {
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
                        newIndex = static_cast<int32_t>(newToOld.size());
                        glyphMap.Add(component, newIndex);
                        newToOld.push_back(component);
                    }
                    const auto args = cursor.Bytes(static_cast<size_t>(ComponentArgumentSize(flags)));
                    WriteU16(glyf_, flags);
                    WriteU16(glyf_, static_cast<uint32_t>(newIndex));
                    glyf_.Write(args);
                } while (flags & kMoreComponents);
                if (flags & kHaveInstructions) {
                    const uint16_t count = cursor.U16BE();
                    WriteU16(glyf_, count);
                    glyf_.Write(cursor.Bytes(count));
                }
            }
            if (glyf_.Length() % 2 != 0) glyf_.WriteByte(0);
        }
        const int32_t metric = hmtx.GetMetric(old);
        WriteU16(hmtx_, static_cast<uint32_t>(metric) & 0xFFFF);
        WriteU16(hmtx_, static_cast<uint32_t>(metric) >> 16);
    }
    newOffsets.push_back(glyf_.Length());
    if (newToOld.size() > 0xFFFF) throw InvalidOperationException("A subset holds at most 65535 glyphs.");

    LocaTable out;
    out.offsets = std::move(newOffsets);
    // Short offsets reach 131070 bytes; larger subsets switch to long offsets.
    out.shortOffsets = shortOffsets_ && out.offsets.back() < kShortLocaLimit;
    wroteShort_ = out.shortOffsets;
    BigEndianWriter writer(loca_);
    out.Write(writer);
    return static_cast<int32_t>(out.offsets.size()) - 1;
}

std::map<int32_t, GlyphContour> GlyfTableProcessor::ReadOutlines(const SfntTableRecord& loca,
                                                                  const SfntTableRecord& glyf,
                                                                  const IntSortedList<int32_t>& glyphMap,
                                                                  int32_t unitsPerEm) {
    if (unitsPerEm <= 0) throw FormatException("The font's units per em must be positive.");
    sourceLoca_ = LocaTable::Read(reader_, loca, shortOffsets_);
    std::vector<std::pair<int32_t, int32_t>> newToOld;
    newToOld.reserve(static_cast<size_t>(glyphMap.Count()));
    for (int32_t i = 0; i < glyphMap.Count(); ++i) newToOld.emplace_back(glyphMap.GetValueAt(i), glyphMap.GetKeyAt(i));
    std::stable_sort(newToOld.begin(), newToOld.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const float scale = 1024.0f / static_cast<float>(unitsPerEm);
    std::map<int32_t, GlyphContour> outlines;
    for (size_t i = 0; i < newToOld.size(); ++i) {
        GlyphContour outline(scale);
        ReadGlyph(newToOld[i].second, glyf, outline, nullptr);
        outlines.emplace(static_cast<int32_t>(i), std::move(outline));
    }
    return outlines;
}

void GlyfTableProcessor::ReadGlyph(int32_t glyph, const SfntTableRecord& glyf, GlyphContour& outline,
                                   const graphics::AffineMatrix* transform, int depth) {
    if (depth > limits::kMaxDataRecursion)
        throw InvalidOperationException("Composite glyphs nest deeper than " +
                                        std::to_string(limits::kMaxDataRecursion) + " levels.");
    const auto [offset, length] = sourceLoca_.GlyphSpan(glyph);
    (void)offset;
    if (length == 0) return;
    const std::vector<uint8_t> bytes = GlyphBytes(glyph, glyf);
    ByteCursor cursor(bytes);
    const int16_t contours = cursor.I16BE();
    cursor.Seek(0);
    const graphics::AffineMatrix identity;
    const graphics::AffineMatrix& t = transform ? *transform : identity;
    if (contours < 0) {
        ReadCompositeGlyph(cursor, glyf, outline, t, transform == nullptr, depth);
    } else {
        ReadSimpleGlyph(cursor, outline, t);
    }
}

void GlyfTableProcessor::ReadSimpleGlyph(ByteCursor& cursor, GlyphContour& outline,
                                         const graphics::AffineMatrix& t) {
    const int32_t contours = cursor.I16BE();
    cursor.Skip(8);
    std::vector<int32_t> endPoints(static_cast<size_t>(contours));
    int32_t count = 0;
    for (auto& e : endPoints) {
        e = cursor.U16BE();
        count = std::max(count, e) + 1;
    }
    cursor.Skip(cursor.U16BE());  // instructions

    std::vector<uint8_t> flags(static_cast<size_t>(count));
    for (int32_t i = 0; i < count;) {
        const uint8_t f = cursor.U8();
        flags[static_cast<size_t>(i++)] = f;
        if (f & kRepeat) {
            for (int32_t r = cursor.U8(); r > 0; --r) {
                if (i >= count) throw IndexOutOfRangeException("A glyph's flag repeat runs past its last point.");
                flags[static_cast<size_t>(i++)] = f;
            }
        }
    }
    auto readSteps = [&](uint8_t shortBit, uint8_t sameBit) {
        std::vector<int32_t> steps(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t f = flags[static_cast<size_t>(i)];
            int32_t v = 0;
            if (f & shortBit) {
                v = cursor.U8();
                if (!(f & sameBit)) v = -v;
            } else if (!(f & sameBit)) {
                v = cursor.I16BE();
            }
            steps[static_cast<size_t>(i)] = v;
        }
        return steps;
    };
    const std::vector<int32_t> xs = readSteps(kXShort, kXSameOrPositive);
    const std::vector<int32_t> ys = readSteps(kYShort, kYSameOrPositive);

    // Each point's position goes through the whole transform (linear part,
    // then offset) and is truncated; the steps are the differences of those.
    int64_t px = 0, py = 0;
    int32_t lastX = 0, lastY = 0;
    size_t contour = 0;
    for (int32_t k = 0; k < count && contour < endPoints.size(); ++k) {
        px += xs[static_cast<size_t>(k)];
        py += ys[static_cast<size_t>(k)];
        const float fx = static_cast<float>(px), fy = static_cast<float>(py);
        const int32_t x = TruncateToInt32(fx * t.m11 + fy * t.m21 + t.dx);
        const int32_t y = TruncateToInt32(fx * t.m12 + fy * t.m22 + t.dy);
        const bool end = k == endPoints[contour];
        outline.AddPoint(k == 0 ? x : WrappingSub(x, lastX), k == 0 ? y : WrappingSub(y, lastY),
                         (flags[static_cast<size_t>(k)] & kOnCurve) != 0, end, k == 0);
        lastX = x;
        lastY = y;
        if (end) ++contour;
    }
}

void GlyfTableProcessor::ReadCompositeGlyph(ByteCursor& cursor, const SfntTableRecord& glyf, GlyphContour& outline,
                                            const graphics::AffineMatrix& t, bool topLevel, int depth) {
    cursor.Skip(2);
    const int16_t xMin = cursor.I16BE();
    const int16_t yMin = cursor.I16BE();
    cursor.Skip(4);
    uint16_t flags = 0;
    do {
        flags = cursor.U16BE();
        const int32_t component = cursor.U16BE();
        // Every component starts from the incoming transform.
        graphics::AffineMatrix c = t.Clone();
        int32_t arg1, arg2;
        if (flags & kArgsAreWords) {
            arg1 = cursor.I16BE();
            arg2 = cursor.I16BE();
        } else {
            arg1 = cursor.I8();
            arg2 = cursor.I8();
        }
        if (flags & kArgsAreXyValues) c.TranslatePrepend(static_cast<float>(arg1), static_cast<float>(arg2));
        if (flags & kHaveScale) {
            const auto s = static_cast<float>(ReadF2Dot14(cursor));
            c.ScalePrepend(s, s);
        } else if (flags & kHaveXyScale) {
            const auto sx = static_cast<float>(ReadF2Dot14(cursor));
            const auto sy = static_cast<float>(ReadF2Dot14(cursor));
            c.ScalePrepend(sx, sy);
        } else if (flags & kHaveTwoByTwo) {
            const auto a = static_cast<float>(ReadF2Dot14(cursor));
            const auto b = static_cast<float>(ReadF2Dot14(cursor));
            const auto cc = static_cast<float>(ReadF2Dot14(cursor));
            const auto d = static_cast<float>(ReadF2Dot14(cursor));
            c.MultiplyPrepend(graphics::AffineMatrix(a, b, cc, d, 0, 0));
        }
        ReadGlyph(component, glyf, outline, &c, depth + 1);
    } while (flags & kMoreComponents);
    // Instructions after the last component are not needed for the outline.
    if (topLevel) outline.AlignToBoundingBox(xMin, yMin);
}

}  // namespace zelkar::fonts
