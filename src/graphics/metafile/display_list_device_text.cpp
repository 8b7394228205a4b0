/*
 * Turns one text run into display items: an outer group that carries the clip and, inside it, a
 * group that carries the placement matrix, an optional background rectangle and one text item per
 * code point. The text is first split into code points, then each gets an advance, either given by
 * the caller or measured. The sum of the advances sets the extent, which the placement matrix
 * needs, so it is worked out before any item is built. A character the current face lacks is drawn
 * in a fallback font that is looked up on first need and kept for the run.
 */
#include "graphics/metafile/playback_device.hpp"
#include "util/errors.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Control characters are drawn as this one character.
constexpr int32_t kControlReplacement = 0x20;
// The families asked for characters the current face lacks: a CJK family,
// then the default family with its wide coverage.
constexpr char16_t kFirstFallbackFamily[] = u"WenQuanYi Zen Hei";

// Takes in the control ranges below 32 and from 128 to 159; 127 is outside both and is drawn as it
// is.
bool IsControl(int32_t c) { return c < 32 || (c >= 128 && c <= 159); }

// An empty list counts as blank too, so a run without characters makes no text items.
bool IsBlank(const std::vector<int32_t>& codes) {
    for (const int32_t c : codes) {
        if (!(c == ' ' || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
              (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
              c == 0x3000)) {
            return false;
        }
    }
    return true;
}

// Code points up to 256 are not looked up and stay in the current font. Above that, a face without
// a character map lacks everything.
bool FaceLacks(const fonts::FontFace& face, int32_t codePoint) {
    return codePoint > 256 && (!face.characterMap || face.characterMap->FindGlyph(codePoint) == nullptr);
}

// The face for characters the current font lacks, asked for once per text run.
class FallbackFonts {
public:
    // The font is held by reference, so the caller's shared pointer must outlive this object.
    FallbackFonts(TypefaceSource& typefaces, const std::shared_ptr<Font>& font) : typefaces_(typefaces), font_(font) {}

    // The first family is used when it has the glyph. Otherwise the default family is taken
    // without a glyph check, and if that gives no face the current font is returned.
    std::shared_ptr<Font> For(int32_t codePoint) {
        std::shared_ptr<fonts::FontFace> face = First();
        if (!face || !face->HasGlyph(codePoint)) face = Second();
        if (!face) return font_;
        // One font per fallback face, slot 0 for the first family and slot 1 for the default one,
        // so later characters of the run share it.
        auto& made = made_[face == first_ ? 0 : 1];
        if (!made) made = std::make_shared<Font>(font_->Face().styleBits, face, false, true, false, font_->Size());
        return made;
    }

private:
    std::shared_ptr<fonts::FontFace> First() {
        // The flag, not a null test, marks the lookup as done, so a family that gave no face is
        // not asked for again.
        if (!firstAsked_) first_ = typefaces_.GetTypeface(kFirstFallbackFamily, font_->Style());
        firstAsked_ = true;
        return first_;
    }
    std::shared_ptr<fonts::FontFace> Second() {
        if (!secondAsked_) second_ = typefaces_.GetTypeface(GdiFontObject::DefaultFamily(), font_->Style());
        secondAsked_ = true;
        return second_;
    }

    TypefaceSource& typefaces_;
    const std::shared_ptr<Font>& font_;
    std::shared_ptr<fonts::FontFace> first_, second_;
    bool firstAsked_ = false, secondAsked_ = false;
    std::shared_ptr<Font> made_[2];
};

}  // namespace

void DisplayListDevice::DrawText(const std::u16string& text, const std::vector<PointF>* advances,
                                 int32_t graphicsMode, std::unique_ptr<PathGeometry> clip, float x, float y,
                                 float xScale, float yScale) {
    DeviceContextState& state = State();
    if (xScale == 0) xScale = 1;
    if (yScale == 0) yScale = 1;

    std::vector<int32_t> codes;
    CodePointEnumerator e(text);
    while (e.MoveNext()) codes.push_back(IsControl(e.Current()) ? kControlReplacement : e.Current());

    const std::shared_ptr<Font> font = state.GetFont();
    std::vector<PointF> measured;
    // Measured and given advances are both indexed by code point, so a surrogate pair takes one
    // entry, not two.
    if (!advances) {
        measured.reserve(codes.size());
        for (const int32_t c : codes) {
            const float w = state.MeasureText(SurrogateHelper::CodePointToString(c)).Width;
            measured.push_back(PointF{w, 0});
        }
        advances = &measured;
    }
    if (advances->size() < codes.size()) throw IndexOutOfRangeException("The text has fewer advances than characters.");

    PointF sum{};
    for (size_t i = 0; i < codes.size(); ++i) {
        sum.X += (*advances)[i].X;
        sum.Y += (*advances)[i].Y;
    }
    FontMetrics& metrics = font->GetMetrics();
    const float ascent = metrics.GetAscent();
    // The vertical advances add to the height: ascent 10, descent 3 and a vertical sum of 2 give
    // 15.
    const SizeF extent{sum.X, metrics.GetAscent() + metrics.GetDescent() + sum.Y};

    // In this mode the passed x and y are ignored. The run starts at the current position and
    // leaves it behind the text: from (10, 20), advances that sum to (30, 0) move it to (40, 20).
    if ((state.textAlign & TextAlign::kUpdateCp) != 0) {
        x = state.currentPosition.X;
        y = state.currentPosition.Y;
        state.currentPosition = PointF{x + sum.X, y + sum.Y};
    }
    const AffineMatrix placement = state.TextPlacementMatrix(graphicsMode, x, y, extent.Width, xScale, yScale);
    // The clip sits on the outer group, apart from the placement matrix of the inner one, so it
    // has to be mapped by the current transform here.
    if (clip) {
        const AffineMatrix transform = state.CurrentTransform();
        clip->Transform(&transform);
    }

    auto outer = std::make_shared<GroupItem>();
    outer->SetClip(std::shared_ptr<PathGeometry>(std::move(clip)));
    auto inner = std::make_shared<GroupItem>();
    inner->SetMatrix(placement);

    const ArgbColor background = state.GetEffectiveBackgroundColour();
    // The rectangle starts one ascent above y = 0 of the inner group. It is added before the
    // glyphs so that they are painted over it.
    if (background.A() != 0) {
        inner->Add(std::make_shared<PathItem>(PathGeometry::CreateRectangle(0, -ascent, extent.Width, extent.Height),
                                              nullptr, std::make_shared<SolidBrush>(background)));
    }
    // A blank run skips its glyphs but has already moved the current position and added its
    // background.
    if (!IsBlank(codes)) {
        FallbackFonts fallback(*Context().Typefaces(), font);
        const ArgbColor none = ArgbColor::FromArgb(0);
        PointF before{};
        for (size_t i = 0; i < codes.size(); ++i) {
            const std::u16string glyph = SurrogateHelper::CodePointToString(codes[i]);
            const std::shared_ptr<Font> glyphFont = FaceLacks(font->Face(), codes[i]) ? fallback.For(codes[i]) : font;
            auto item = std::make_shared<TextItem>(glyphFont, &state.textColor, &none, &glyph, 0.0f, 0.0f);
            item->matrix = state.GlyphMatrix(graphicsMode, before.X, before.Y, xScale, yScale);
            inner->Add(std::move(item));
            // Each glyph is placed at the sum of the advances before it: advances 5, 7 and 6 give
            // offsets 0, 5 and 12.
            before.X += (*advances)[i].X;
            before.Y += (*advances)[i].Y;
        }
    }
    outer->Add(std::move(inner));
    Context().EmitUntransformed(std::move(outer));
}

}  // namespace zelkar::graphics::metafile
