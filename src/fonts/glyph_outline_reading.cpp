// Reading glyph outlines from the glyf table: simple glyphs and composite
// glyphs with their component transforms.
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

// Simple-glyph flag bits.
constexpr uint8_t kOnCurve = 0x01;
// The step is one unsigned byte; its sign comes from kXSameOrPositive.
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
// The next byte tells how many further points share this flag.
constexpr uint8_t kRepeat = 0x08;
// Has two meanings: with kXShort set the step is positive, without it the step is zero and takes
// no bytes. kYSameOrPositive works the same way with kYShort.
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// Rounds toward zero, so -1.5 becomes -1, and limits values that a plain cast could not represent.
int32_t TruncateToInt32(float v) { return SaturatingCast<int32_t>(std::trunc(v)); }

}  // namespace

// The keys are positions after sorting by new id, not the ids themselves. They agree when the ids
// run from 0 without gaps; if the map holds only ids 0 and 36, the keys are 0 and 1.
std::map<int32_t, GlyphContour> GlyfTableProcessor::ReadOutlines(const SfntTableRecord& loca,
                                                                  const SfntTableRecord& glyf,
                                                                  const IntSortedList<int32_t>& glyphMap,
                                                                  int32_t unitsPerEm) {
    // The value is the divisor of the scale below.
    if (unitsPerEm <= 0) throw FormatException("The font's units per em must be positive.");
    sourceLoca_ = LocaTable::Read(reader_, loca, shortOffsets_);
    std::vector<std::pair<int32_t, int32_t>> newToOld;
    newToOld.reserve(static_cast<size_t>(glyphMap.Count()));
    for (int32_t i = 0; i < glyphMap.Count(); ++i) newToOld.emplace_back(glyphMap.GetValueAt(i), glyphMap.GetKeyAt(i));
    // The map is ordered by old id, so the pairs have to be sorted by new id. Unlike WriteSubset
    // this accepts gaps and repeated ids; repeated ones stay in old id order.
    std::stable_sort(newToOld.begin(), newToOld.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const float scale = 1024.0f / static_cast<float>(unitsPerEm);
    std::map<int32_t, GlyphContour> outlines;
    for (size_t i = 0; i < newToOld.size(); ++i) {
        GlyphContour outline(scale);
        // The null transform marks a top-level glyph, which matters for composites: only those are
        // aligned to their bounding box. A glyph without data still gets an entry with no points.
        ReadGlyph(newToOld[i].second, glyf, outline, nullptr);
        outlines.emplace(static_cast<int32_t>(i), std::move(outline));
    }
    return outlines;
}

// Calls ReadCompositeGlyph, which calls back here for each component, all adding points to the
// same outline. sourceLoca_ must be loaded before the first call.
void GlyfTableProcessor::ReadGlyph(int32_t glyph, const SfntTableRecord& glyf, GlyphContour& outline,
                                   const graphics::AffineMatrix* transform, int depth) {
    // Also ends the recursion for a composite that contains itself, directly or through other
    // glyphs.
    if (depth > limits::kMaxDataRecursion)
        throw InvalidOperationException("Composite glyphs nest deeper than " +
                                        std::to_string(limits::kMaxDataRecursion) + " levels.");
    const auto [offset, length] = sourceLoca_.GlyphSpan(glyph);
    (void)offset;
    if (length == 0) return;
    const std::vector<uint8_t> bytes = GlyphBytes(glyph, glyf);
    ByteCursor cursor(bytes);
    const int16_t contours = cursor.I16BE();
    // Both readers expect the cursor at the contour count, which was read here only for its sign.
    cursor.Seek(0);
    const graphics::AffineMatrix identity;
    const graphics::AffineMatrix& t = transform ? *transform : identity;
    if (contours < 0) {
        ReadCompositeGlyph(cursor, glyf, outline, t, transform == nullptr, depth);
    } else {
        ReadSimpleGlyph(cursor, outline, t);
    }
}

// The order of reads follows the glyph's layout: contour count, bounding box, end points,
// instructions, flags, all x steps, all y steps. Each part has a length known only from earlier
// ones, so none can be skipped or moved.
void GlyfTableProcessor::ReadSimpleGlyph(ByteCursor& cursor, GlyphContour& outline,
                                         const graphics::AffineMatrix& t) {
    const int32_t contours = cursor.I16BE();
    cursor.Skip(8);
    std::vector<int32_t> endPoints(static_cast<size_t>(contours));
    int32_t count = 0;
    for (auto& e : endPoints) {
        e = cursor.U16BE();
        // End points are indexes, so the count is one more than the last. Ends of 3 and 7 give 4
        // and then 8.
        count = std::max(count, e) + 1;
    }
    cursor.Skip(cursor.U16BE());  // instructions

    std::vector<uint8_t> flags(static_cast<size_t>(count));
    // The index advances inside the body since one flag can cover several points: the flag 0x09
    // followed by 3 fills four entries.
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
    // Reads one axis for all points. With kXShort alone, a byte of 5 gives -5; with
    // kXSameOrPositive as well it gives 5; with neither, a signed 16-bit step follows.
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
    // Both calls advance the same cursor, so x must be read before y.
    const std::vector<int32_t> xs = readSteps(kXShort, kXSameOrPositive);
    const std::vector<int32_t> ys = readSteps(kYShort, kYSameOrPositive);

    // Each point's position goes through the whole transform (linear part,
    // then offset) and is truncated; the steps are the differences of those.
    int64_t px = 0, py = 0;
    int32_t lastX = 0, lastY = 0;
    size_t contour = 0;
    for (int32_t k = 0; k < count && contour < endPoints.size(); ++k) {
        // The untransformed position is summed exactly in integers, so truncation errors do not
        // build up from point to point.
        px += xs[static_cast<size_t>(k)];
        py += ys[static_cast<size_t>(k)];
        const float fx = static_cast<float>(px), fy = static_cast<float>(py);
        const int32_t x = TruncateToInt32(fx * t.m11 + fy * t.m21 + t.dx);
        const int32_t y = TruncateToInt32(fx * t.m12 + fy * t.m22 + t.dy);
        const bool end = k == endPoints[contour];
        // The first point passes its position, later ones the difference between truncated
        // positions. At half scale, x steps of 3 and 3 give positions 1 and 3, so the second step
        // is 2; truncating each step alone would give 1.
        outline.AddPoint(k == 0 ? x : WrappingSub(x, lastX), k == 0 ? y : WrappingSub(y, lastY),
                         (flags[static_cast<size_t>(k)] & kOnCurve) != 0, end, k == 0);
        lastX = x;
        lastY = y;
        if (end) ++contour;
    }
}

// Reads the components in file order, each with its own copy of the transform, so one component's
// offset or scale does not affect the next.
void GlyfTableProcessor::ReadCompositeGlyph(ByteCursor& cursor, const SfntTableRecord& glyf, GlyphContour& outline,
                                            const graphics::AffineMatrix& t, bool topLevel, int depth) {
    // Skips the contour count, which ReadGlyph has already used. The minimum corner is kept for
    // the alignment at the end, and the maximum corner is skipped.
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
        // The offset is prepended before the scale, so points are scaled first and then moved by
        // the unscaled offset, and the incoming transform applies last. With offset 100 and scale
        // 0.5, x = 40 becomes 20 + 100 = 120; the other order would give 70.
        if (flags & kArgsAreXyValues) c.TranslatePrepend(static_cast<float>(arg1), static_cast<float>(arg2));
        // At most one transform form is read, and the flags are tested in the same order as in
        // ComponentArgumentSize. Both must agree on the byte count, or reading and subsetting
        // would find the next component at different places.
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
            // The translation is zero here because the offset is already part of c.
            c.MultiplyPrepend(graphics::AffineMatrix(a, b, cc, d, 0, 0));
        }
        // Passing &c, which is not null, makes the component a nested glyph, so a composite inside
        // a composite is not aligned on its own. The increased depth feeds the limit in ReadGlyph.
        ReadGlyph(component, glyf, outline, &c, depth + 1);
    } while (flags & kMoreComponents);
    // Instructions after the last component are not needed for the outline.
    if (topLevel) outline.AlignToBoundingBox(xMin, yMin);
}

}  // namespace zelkar::fonts
