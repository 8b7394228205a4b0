// The items of DrawString (laid out in its rectangle) and DrawDriverString
// (one text item per code point at its position).

#include <limits>

#include "graphics/metafile/emf_plus_fonts.hpp"
#include "graphics/metafile/emf_plus_item_builder.hpp"
#include "graphics/metafile/emf_plus_playback_context.hpp"
#include "graphics/metafile/emf_plus_text_layout.hpp"
#include "util/errors.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

constexpr float kUnlimited = std::numeric_limits<float>::max();

// Driver-string options.
constexpr uint32_t kCmapLookup = 0x0001;
constexpr uint32_t kVertical = 0x0002;
constexpr uint32_t kRealizedAdvance = 0x0004;

// Glyph indices to the first code point of each glyph (0 when none).
std::u16string GlyphsToText(const fonts::FontFace& face, const std::vector<uint16_t>& glyphs) {
    std::u16string text;
    // Without a character map there is no way back from glyphs to text, and the empty result makes
    // DrawDriverString give no item.
    if (!face.characterMap) return text;
    for (const uint16_t g : glyphs) {
        const fonts::GlyphEntry* entry = face.characterMap->GlyphById(g);
        // An unknown glyph takes the default glyph's character instead of being skipped, so the
        // characters after it keep their place in the string.
        if (entry == nullptr) entry = &face.characterMap->GetDefaultGlyph();
        text += SurrogateHelper::CodePointToString(entry->GetFirstCharacter());
    }
    return text;
}

}  // namespace

std::shared_ptr<GroupItem> EmfPlusItemBuilder::DrawString(EmfPlusPlaybackContext& context, const std::u16string& text,
                                                          uint32_t formatId, std::shared_ptr<Brush> brush,
                                                          uint8_t fontId, RectangleF layout) {
    const std::shared_ptr<EmfPlusFontObject> fontObject = context.Objects().Get<EmfPlusFontObject>(fontId);
    if (!fontObject) return nullptr;
    TextBlock block;
    block.font = fontObject->GetFont(context);
    const std::shared_ptr<EmfPlusStringFormat> stored = context.Objects().Get<EmfPlusStringFormat>(formatId);
    // A copy, so the adjustments for this one string never reach the stored format.
    block.format = stored ? *stored : EmfPlusStringFormat::Defaults();
    // Laid out left to right all the same.
    if (block.format.Has(EmfPlusStringFormat::kRightToLeft)) context.ReportUnsupported();
    block.text = text;
    block.brush = std::move(brush);
    block.underline = fontObject->underline;
    block.typefaces = context.Typefaces();

    const float x = layout.X, y = layout.Y, w = layout.Width, h = layout.Height;
    const bool noWrap = block.format.Has(EmfPlusStringFormat::kNoWrap);
    TextLayoutBox box;
    box.format = block.format;
    // No-wrap lifts both limits, while a zero width or height lifts only its own.
    box.wrapWidth = noWrap || w == 0 ? kUnlimited : w;
    box.heightLimit = noWrap || h == 0 ? kUnlimited : h;
    box.rectangle = layout;
    const bool vertical = block.format.Has(EmfPlusStringFormat::kVertical);
    if (vertical) {
        // Vertical text is laid out as horizontal lines in a box with the sides exchanged, then
        // turned as a whole. The limits must be swapped along with the rectangle.
        box.rectangle = RectangleF{x, y, h, w};
        std::swap(box.wrapWidth, box.heightLimit);
    }
    std::shared_ptr<GroupItem> group = TextLayout(block, box).GetGroup();
    if (vertical) {
        AffineMatrix m = group->Matrix() ? *group->Matrix() : AffineMatrix();
        // The quarter turn about (x, y) puts the text left of x, and the shift by w brings it
        // back. With x = y = 0, w = 20 and h = 100, the corner (100, 20) turns to (-20, 100) and
        // then moves to (0, 100).
        m.RotateAt(90, x, y);
        m.Translate(MatrixOrder::Append, w, 0);
        group->SetMatrix(m);
    }
    if (block.format.Has(EmfPlusStringFormat::kNoClip) || w <= 0 || h <= 0) return group;
    // The clip sits on an outer group because the inner one may carry the rotation; here the
    // rectangle keeps the caller's x, y, w and h.
    auto clipped = std::make_shared<GroupItem>();
    clipped->SetClip(PathGeometry::CreateRectangle(x, y, w, h));
    clipped->Add(std::move(group));
    return clipped;
}

std::shared_ptr<GroupItem> EmfPlusItemBuilder::DrawDriverString(EmfPlusPlaybackContext& context,
                                                                const std::vector<uint16_t>& glyphs,
                                                                EmfPlusFontObject& fontObject,
                                                                std::vector<PointF> positions,
                                                                std::shared_ptr<Brush> brush, uint32_t options,
                                                                AffineMatrix matrix) {
    const std::shared_ptr<Font> font = fontObject.GetFont(context);
    // With character lookup the values are UTF-16 units already; otherwise they are glyph indices
    // to be mapped back.
    const std::u16string text = (options & kCmapLookup) != 0 ? std::u16string(glyphs.begin(), glyphs.end())
                                                             : GlyphsToText(font->Face(), glyphs);
    // A matrix with determinant 0 has no inverse, which is needed below. The quarter turn leaves
    // the determinant unchanged, so testing before it is enough.
    if (text.empty() || matrix.GetDeterminant() == 0) return nullptr;
    if ((options & kVertical) != 0) {
        matrix.RotatePrepend(90);
        const float d = font->GetMetrics().GetDescent();
        for (PointF& p : positions) p.X -= d;
    }
    const AffineMatrix inverse = matrix.Inverted();
    // The positions are meant as final places, not as input to the matrix. With a scale of 2,
    // position (100, 50) becomes (50, 25), and the group's matrix brings it back to (100, 50)
    // while the glyphs themselves are scaled.
    inverse.TransformPoints(positions);

    auto group = std::make_shared<GroupItem>();
    group->SetMatrix(matrix);
    const ArgbColor colour = TextColour(brush);
    const ArgbColor none = ArgbColor::FromArgb(0);
    const bool realized = (options & kRealizedAdvance) != 0;
    // Taken after the inverse transform, so the pen moves in the group's own space.
    PointF pen = positions.empty() ? PointF{} : positions[0];
    size_t next = 0;
    CodePointEnumerator e(text);
    while (e.MoveNext()) {
        const int32_t c = e.Current();
        PointF at;
        if (realized) {
            // With realized advances only the first position is used, and the font's advances
            // place the rest along the group's x axis.
            if (positions.empty()) throw IndexOutOfRangeException("The driver string has no positions.");
            at = pen;
            pen.X += font->GetMetrics().GetAdvance(c, font->Size());
        } else {
            if (next >= positions.size()) throw IndexOutOfRangeException("The driver string has too few positions.");
            at = positions[next];
            // With character lookup a surrogate pair fills two entries of the input, so the
            // position of its second half is passed over.
            next += static_cast<size_t>(SurrogateHelper::CharCount(c));
        }
        const std::u16string one = SurrogateHelper::CodePointToString(c);
        group->Add(std::make_shared<TextItem>(font, &colour, &none, &one, at.X, at.Y));
    }
    return group;
}

}  // namespace zelkar::graphics::metafile
