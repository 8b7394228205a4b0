/*
 * Reads EMF+ fonts and string formats from a cursor and makes usable fonts from the former. The
 * readers only store the fields in data order; GetFont does the face lookup and the size
 * conversion on demand, because the size depends on the page scale at that moment.
 */
#include "graphics/metafile/emf_plus_fonts.hpp"

#include <cmath>

#include "graphics/metafile/emf_plus_playback_context.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

constexpr int32_t kUnderlineBit = 4;

}  // namespace

const EmfPlusStringFormat& EmfPlusStringFormat::Defaults() {
    static const EmfPlusStringFormat defaults = [] {
        EmfPlusStringFormat f;
        f.leadingMargin = 1.0f / 6.0f;
        f.trailingMargin = 1.0f / 6.0f;
        f.tracking = 1.03f;
        f.trimming = 1;
        return f;
    }();
    return defaults;
}

std::shared_ptr<Font> EmfPlusFontObject::GetFont(EmfPlusPlaybackContext& context) {
    const float p = context.State().Transform().PageScale();
    // Sizes in unit 2 are not divided by the page scale, so their font stays valid at any scale.
    if (font_ && (sizeUnit == 2 || std::fabs(p - pageScale_) < 1e-10)) return font_;
    const float em = emSize > 0 && std::isfinite(emSize) ? emSize : 1.0f;
    // Dividing by the page scale cancels the scaling that the page transform adds later. With dpiX
    // 96 and a page scale of 2, 12 points are 16 pixels and give a size of 8.
    const float size = sizeUnit == 2 ? em : static_cast<float>(context.Units().ToPixels(sizeUnit, em) / p);
    if (!face_) {
        face_ = context.Typefaces()->GetTypeface(family, style);
        if (!face_) throw InvalidOperationException("No font face is available for the metafile's text.");
    }
    font_ = std::make_shared<Font>(style, face_, false, true, false, size);
    pageScale_ = p;
    return font_;
}

std::shared_ptr<EmfPlusFontObject> EmfPlusFontReader::ReadFont(ByteCursor& r) {
    auto font = std::make_shared<EmfPlusFontObject>();
    r.U32LE();  // version
    font->emSize = r.F32LE();
    font->sizeUnit = r.I32LE();
    const int32_t style = r.I32LE();
    r.U32LE();  // reserved
    const int32_t length = r.I32LE();
    font->family = SurrogateHelper::TruncateAtNul(EmfRecordReader::ReadUtf16Text(r, length));
    // The underline is kept apart from the style used for the face lookup: a style of 5 is stored
    // as style 1 with underline set.
    font->style = style & ~kUnderlineBit;
    font->underline = (style & kUnderlineBit) != 0;
    return font;
}

std::shared_ptr<EmfPlusStringFormat> EmfPlusFontReader::ReadStringFormat(ByteCursor& r) {
    auto format = std::make_shared<EmfPlusStringFormat>();
    r.U32LE();  // version
    format->flags = r.U32LE();
    r.U32LE();  // language
    format->alignment = r.I32LE();
    format->lineAlignment = r.I32LE();
    r.U32LE();  // digit substitution
    r.U32LE();  // digit language
    r.F32LE();  // first tab offset
    r.U32LE();  // hotkey prefix
    format->leadingMargin = r.F32LE();
    format->trailingMargin = r.F32LE();
    format->tracking = r.F32LE();
    format->trimming = r.I32LE();
    return format;
}

}  // namespace zelkar::graphics::metafile
