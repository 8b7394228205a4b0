/*
 * Reads font records into a GDI font object and derives from it the font, size and width scale for
 * drawing text. The two readers differ in field widths and face-name encoding but share the flag
 * and name handling. CreateFont later looks up a face by name and style and sizes it with
 * GetEmSize, while GetWidthScale works on the font so made. The record fields must therefore be
 * set before a font is asked for.
 */
#include "graphics/metafile/gdi_font_object.hpp"

#include <cmath>

#include "fonts/font_collection.hpp"
#include "fonts/font_name_tables.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "util/errors.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

constexpr size_t kFaceNameUnits = 32;

}  // namespace

const std::u16string& GdiFontObject::DefaultFamily() { return fonts::FontCollection::DefaultFamily(); }

GdiFontObject::GdiFontObject(std::shared_ptr<TypefaceSource> typefaces)
    : decoder_(CharsetTextDecoder::Create(0)), faceName_(DefaultFamily()), typefaces_(std::move(typefaces)) {}

// The decoder is replaced together with the charset, because ANSI text is decoded through
// Decoder() and not by looking at the field.
void GdiFontObject::SetCharset(int32_t value) {
    charset = value;
    decoder_ = CharsetTextDecoder::Create(value);
}

// The name field has a fixed length, so whatever follows the first NUL is dropped before the
// lookup. A name without a mapping is kept as it is.
void GdiFontObject::SetReadFaceName(std::u16string name) {
    const std::u16string cut = SurrogateHelper::TruncateAtNul(name);
    faceName_ = fonts::FontCharsetTables::MapLegacyFaceName(cut).value_or(cut);
}

void GdiFontObject::ReadFlags(ByteCursor& r) {
    italic = r.U8() != 0;
    underline = r.U8() != 0;
    strikeOut = r.U8() != 0;
    SetCharset(r.U8());
    // These four bytes must be skipped so that the cursor stands at the face name when ReadFlags
    // returns.
    r.Skip(4);  // out precision, clip precision, quality, pitch and family
}

std::shared_ptr<GdiFontObject> GdiFontObject::ReadWmf(ByteCursor& r, std::shared_ptr<TypefaceSource> typefaces) {
    auto font = std::make_shared<GdiFontObject>(std::move(typefaces));
    font->height = r.I16LE();
    font->width = r.I16LE();
    font->escapement = r.I16LE();
    r.I16LE();  // orientation
    font->weight = r.I16LE();
    font->ReadFlags(r);
    // The same constant means 32 bytes here but 32 UTF-16 units, or 64 bytes, in ReadEmf.
    const std::span<const uint8_t> name = r.Bytes(kFaceNameUnits);
    font->SetReadFaceName(CodePageEncodings::GetEncoding(CultureCodePage())->GetString(name));
    return font;
}

std::shared_ptr<GdiFontObject> GdiFontObject::ReadEmf(ByteCursor& r, std::shared_ptr<TypefaceSource> typefaces) {
    auto font = std::make_shared<GdiFontObject>(std::move(typefaces));
    font->SetIndex(r.I32LE());
    font->height = r.I32LE();
    font->width = r.I32LE();
    font->escapement = r.I32LE();
    r.I32LE();  // orientation
    font->weight = r.I32LE();
    font->ReadFlags(r);
    font->SetReadFaceName(EmfRecordReader::ReadUtf16Text(r, kFaceNameUnits));
    return font;
}

int32_t GdiFontObject::GetStyle() {
    // Zero doubles as "not yet computed", so a plain style is worked out on each call. A non-zero
    // style is kept, so weight and flags must be final before the first call.
    if (styleCache_ == 0) {
        styleCache_ = (weight >= 700 ? fonts::kStyleBold : 0) | (italic ? fonts::kStyleItalic : 0) |
                      (underline ? fonts::kStyleUnderline : 0) | (strikeOut ? fonts::kStyleStrikeout : 0);
    }
    return styleCache_;
}

std::shared_ptr<Font> GdiFontObject::CreateFont() {
    const int32_t style = GetStyle();
    std::shared_ptr<fonts::FontFace> face;
    // The source may be null, in which case no face is found and the exception below is thrown.
    if (typefaces_) {
        face = typefaces_->FindTypeface(faceName_, style);
        if (!face) face = typefaces_->GetTypeface(DefaultFamily(), style);
    }
    if (!face) throw InvalidOperationException("No font face is available for the metafile's text.");
    return std::make_shared<Font>(style, face, false, false, false, GetEmSize(*face));
}

float GdiFontObject::GetEmSize(const fonts::FontFace& face) const {
    if (height == 0) return 12;
    // Converting to float before negating avoids overflow for the lowest int32_t value.
    if (height < 0) return -static_cast<float>(height);
    // Summed in 64 bits so that large metrics cannot overflow. With ascent 1800, descent 600 and
    // 2000 units per em, a height of 24 gives 24 * 2000 / 2400 = 20.
    const int64_t cell = int64_t{face.lineMetrics.ascent} + face.lineMetrics.descent;
    if (cell <= 0 || face.unitsPerEm <= 0) return static_cast<float>(height);
    return static_cast<float>(height) * static_cast<float>(face.unitsPerEm) / static_cast<float>(cell);
}

float GdiFontObject::GetWidthScale(const Font& font) const {
    if (width == 0) return 1;
    const fonts::FontFace& face = font.Face();
    if (face.unitsPerEm <= 0) return 1;
    // At size 20, an average width of 1000 in 2000 units per em gives 10, so a record width of 15
    // scales by 1.5. The sign of the width is ignored.
    const float average = font.Size() * static_cast<float>(face.averageCharWidth) / static_cast<float>(face.unitsPerEm);
    // Written as a negated comparison so that NaN is caught along with zero and negative averages.
    if (!(average > 0) || !std::isfinite(average)) return 1;
    return std::fabs(static_cast<float>(width)) / average;
}

}  // namespace zelkar::graphics::metafile
