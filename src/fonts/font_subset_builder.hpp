#pragma once
// Recording the characters and glyphs a face is used for, and writing a font
// (or reading outlines) for exactly those.

#include <cstdint>
#include <map>
#include <memory>

#include "fonts/font_face.hpp"
#include "fonts/glyph_outline.hpp"
#include "util/lists.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

class FontSubsetBuilder {
public:
    explicit FontSubsetBuilder(std::shared_ptr<const FontFace> face);
    virtual ~FontSubsetBuilder() = default;

    // The output glyph id of the code point's glyph (alternate codes included,
    // else the default glyph), registered on first use.
    int32_t UseCharacter(int32_t codePoint);
    // The output glyph id of a glyph of the face; glyph 0's id for any other number.
    int32_t UseGlyph(int32_t glyph);
    // Registers the default glyph under its first character.
    void AddDefaultGlyph();
    // Stores codePoint -> output unless the code point is present.
    void MapCharacter(int32_t codePoint, int32_t output);

    virtual void WriteFont(Stream& stream) = 0;
    // Output glyph id -> outline; empty for kinds without glyf outlines.
    virtual std::map<int32_t, GlyphContour> GetGlyphOutlines() = 0;

    const FontFace& Face() const { return *face_; }
    // old glyph id -> output glyph id.
    const IntSortedList<int32_t>& GlyphMap() const { return glyphMap_; }
    // code point -> output glyph id.
    const IntSortedList<int32_t>& CharacterMapping() const { return characterMap_; }

protected:
    // The output id of a glyph seen for the first time.
    virtual int32_t NewOutputId(int32_t glyph) const = 0;

    std::shared_ptr<const FontFace> face_;
    IntSortedList<int32_t> glyphMap_;
    IntSortedList<int32_t> characterMap_;
};

// The face unchanged: its file copied, or its collection member extracted.
class WholeFontEmbedder final : public FontSubsetBuilder {
public:
    using FontSubsetBuilder::FontSubsetBuilder;
    // Registers every glyph under its own id and every mapped code point.
    void UseAllGlyphs();
    void WriteFont(Stream& stream) override;
    std::map<int32_t, GlyphContour> GetGlyphOutlines() override { return {}; }

protected:
    int32_t NewOutputId(int32_t glyph) const override { return glyph; }
};

// CFF-outline faces: glyph ids kept, unused charstrings emptied.
class CffFontSubsetter final : public FontSubsetBuilder {
public:
    CffFontSubsetter(std::shared_ptr<const FontFace> face, bool bareCff)
        : FontSubsetBuilder(std::move(face)), bareCff_(bareCff) {}
    void WriteFont(Stream& stream) override;
    std::map<int32_t, GlyphContour> GetGlyphOutlines() override { return {}; }
    // Writes the subset of the used glyphs into the options' font.
    void WriteSubset(Stream& stream, SfntOutputOptions& options);
    bool BareCff() const { return bareCff_; }

protected:
    int32_t NewOutputId(int32_t glyph) const override { return glyph; }

private:
    bool bareCff_;
};

// glyf-based faces: glyphs renumbered 0, 1, 2, ... in order of first use.
class TrueTypeFontSubsetter final : public FontSubsetBuilder {
public:
    TrueTypeFontSubsetter(std::shared_ptr<const FontFace> face, bool rewriteOs2)
        : FontSubsetBuilder(std::move(face)), rewriteOs2_(rewriteOs2) {}
    // Writing adds composite components to the glyph map.
    void WriteFont(Stream& stream) override;
    std::map<int32_t, GlyphContour> GetGlyphOutlines() override;
    bool RewriteOs2() const { return rewriteOs2_; }

protected:
    int32_t NewOutputId(int32_t) const override { return glyphMap_.Count(); }

private:
    bool rewriteOs2_;
};

}  // namespace zelkar::fonts
