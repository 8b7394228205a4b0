#pragma once
// GDI font objects (LOGFONT), read from the font records of WMF and EMF, and
// the fonts they give for drawing text.

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/font.hpp"
#include "graphics/metafile/charset_text_decoder.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/gdi_object.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class GdiFontObject final : public GdiObject {
public:
    // The family of a new font object, and the one asked for when a face
    // name finds no face.
    static const std::u16string& DefaultFamily();

    // A default font object (charset 0, the default family).
    explicit GdiFontObject(std::shared_ptr<TypefaceSource> typefaces);

    int32_t GetKind() const override { return GdiObjectKind::kFont; }

    // META_CREATEFONTINDIRECT: the face name in the current culture's code page.
    static std::shared_ptr<GdiFontObject> ReadWmf(ByteCursor& reader, std::shared_ptr<TypefaceSource> typefaces);
    // EMR_EXTCREATEFONTINDIRECTW after the record header: ihFont, LOGFONTW.
    static std::shared_ptr<GdiFontObject> ReadEmf(ByteCursor& record, std::shared_ptr<TypefaceSource> typefaces);

    // Bold from weight 700, italic, underline, strike-out.
    int32_t GetStyle();
    // A font of the face found for the face name and style at the em size.
    std::shared_ptr<Font> CreateFont();
    // Height 0: 12; negative: the character height; positive: the cell
    // height scaled to the em (the height itself for a face without
    // vertical extent).
    float GetEmSize(const fonts::FontFace& face) const;
    // Width 0: 1; otherwise the width over the font's average character
    // width (1 when that is 0).
    float GetWidthScale(const Font& font) const;

    const CharsetTextDecoder& Decoder() const { return *decoder_; }
    const std::u16string& FaceName() const { return faceName_; }
    void SetFaceName(std::u16string name) { faceName_ = std::move(name); }

    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;  // tenths of a degree
    int32_t weight = 0;
    int32_t charset = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

private:
    // The fields after the four or five numbers: flags, charset, face name.
    void ReadFlags(ByteCursor& reader);
    void SetCharset(int32_t value);
    void SetReadFaceName(std::u16string name);

    std::shared_ptr<CharsetTextDecoder> decoder_;
    std::u16string faceName_;
    std::shared_ptr<TypefaceSource> typefaces_;
    int32_t styleCache_ = 0;
};

}  // namespace zelkar::graphics::metafile
