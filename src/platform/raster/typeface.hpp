#pragma once
// Typefaces and fonts of the raster layer, over FreeType and fontconfig: a
// typeface from a family name and style, from a file or from bytes; a font
// with size, synthetic bold, horizontal scale and skew; its metrics, text
// measurement with bounds and glyph ids; the font manager's typeface for a
// character; and text drawn as glyph outlines on a Canvas.
//
// Glyphs are unhinted: outlines and advances are read in font units and
// scaled in floating point (advances are not rounded), so measurements scale
// linearly with the size and do not depend on the device.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster/geometry.hpp"
#include "platform/raster/paint.hpp"
#include "platform/raster/path.hpp"

namespace zelkar::raster {

class Canvas;

// Weight 100..1000 (400 normal, 700 bold), width 1..9 (5 normal, 3 condensed),
// slant 0 upright, 1 italic, 2 oblique.
struct FontStyle {
    int32_t weight = 400;
    int32_t width = 5;
    int32_t slant = 0;
    static FontStyle Normal() { return {}; }
    static FontStyle Bold() { return {700, 5, 0}; }
    static FontStyle Italic() { return {400, 5, 1}; }
    static FontStyle BoldItalic() { return {700, 5, 1}; }
};

class Typeface {
public:
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // The installed typeface fontconfig matches for the family and style;
    // none when the family is not installed under that name (fontconfig's
    // replacement of an unknown family is not taken).
    static std::shared_ptr<Typeface> MakeFromName(std::string_view familyUtf8, FontStyle style);
    // Face `index` of a font file; none when it cannot be read.
    static std::shared_ptr<Typeface> MakeFromFile(const std::string& path, int32_t index = 0);
    // Face `index` of font bytes held in memory; none when they cannot be read.
    static std::shared_ptr<Typeface> MakeFromData(std::vector<uint8_t> bytes, int32_t index = 0);
    // The default typeface (fontconfig's match for no family); none without fonts.
    static std::shared_ptr<Typeface> Default();

    std::string FamilyName() const;  // UTF-8
    FontStyle Style() const { return style_; }
    int32_t UnitsPerEm() const { return unitsPerEm_; }
    // Glyph id of a code point, 0 when the typeface lacks it.
    uint16_t CharToGlyph(int32_t codePoint) const;
    int32_t GlyphCount() const;

    struct Impl;
    const Impl& Internal() const { return *impl_; }

private:
    Typeface() = default;
    static std::shared_ptr<Typeface> MatchByName(std::string_view familyUtf8, FontStyle style);
    static std::shared_ptr<Typeface> Wrap(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    FontStyle style_;
    int32_t unitsPerEm_ = 0;
};

// Line metrics in pixels at the font size; ascent is negative (above the
// baseline), descent positive.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    float top = 0;     // highest extent of any glyph (negative)
    float bottom = 0;  // lowest extent of any glyph
    float LineSpacing() const { return descent - ascent + leading; }
};

class Font {
public:
    Font() = default;
    Font(std::shared_ptr<Typeface> typeface, float size) : typeface_(std::move(typeface)), size_(size) {}

    // None means the default typeface.
    void SetTypeface(std::shared_ptr<Typeface> typeface) { typeface_ = std::move(typeface); }
    const std::shared_ptr<Typeface>& GetTypeface() const { return typeface_; }
    // The typeface drawn with: the set one, else the default one (may be none).
    std::shared_ptr<Typeface> EffectiveTypeface() const;
    void SetSize(float size) { size_ = size; }
    float Size() const { return size_; }
    void SetEmbolden(bool embolden) { embolden_ = embolden; }
    bool Embolden() const { return embolden_; }
    void SetScaleX(float scaleX) { scaleX_ = scaleX; }
    float ScaleX() const { return scaleX_; }
    void SetSkewX(float skewX) { skewX_ = skewX; }
    float SkewX() const { return skewX_; }
    // Edges of drawn glyphs are anti-aliased unless turned off.
    void SetAntiAlias(bool antiAlias) { antiAlias_ = antiAlias; }
    bool AntiAlias() const { return antiAlias_; }

    FontMetrics GetMetrics() const;
    // Glyph ids of the code points of a UTF-16 text (one id per code point;
    // an unpaired surrogate is a code point of its own).
    std::vector<uint16_t> TextToGlyphs(std::u16string_view text) const;
    uint16_t CharToGlyph(int32_t codePoint) const;
    // Advance width of a glyph in pixels.
    float GlyphAdvance(uint16_t glyph) const;
    // Advance of the text (sum of glyph advances, no kerning); bounds, when
    // asked, receive the tight box of the glyph outlines relative to the
    // pen origin at the baseline (y down); empty (0,0,0,0) when no ink.
    float MeasureText(std::u16string_view text, Rect* bounds = nullptr) const;
    // The glyph's outline in pixels with its origin at (x, y).
    Path GlyphPath(uint16_t glyph, float x, float y) const;
    // The outlines of a text's glyphs laid out from (x, y).
    Path TextPath(std::u16string_view text, float x, float y) const;

private:
    // The typeface drawn with, without taking a reference.
    const Typeface* Effective() const;
    Matrix GlyphMatrix(const Typeface& t, float x, float y) const;
    // The bounds of a glyph's outline points at pen x on the baseline, and their count.
    Rect GlyphBounds(const Typeface& t, uint16_t glyph, float x, int* points) const;

    std::shared_ptr<Typeface> typeface_;
    float size_ = 12;
    bool embolden_ = false;
    float scaleX_ = 1;
    float skewX_ = 0;
    bool antiAlias_ = true;
};

// The installed typeface that has a glyph for the code point, for a family
// (empty: any) and style; none when no installed font has it.
std::shared_ptr<Typeface> MatchFamilyStyleCharacter(std::string_view familyUtf8, FontStyle style,
                                                    int32_t codePoint);

// Draws the text's glyph outlines with the paint's colour and settings, the
// pen at (x, y) on the baseline, under the canvas matrix and clip.
void DrawText(Canvas& canvas, std::u16string_view text, float x, float y, const Font& font, const Paint& paint);

}  // namespace zelkar::raster
